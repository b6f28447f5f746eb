# What keeps a clean build short on a small machine.

# lld links the large debug builds several times faster than the default linker.
option(VITREL_LLD "Link with lld when it is installed" ON)
if(VITREL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VITREL_HAS_LLD)
  if(VITREL_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiled headers: the Qt and standard headers nearly every file includes
# are parsed once per library instead of once per file. Only headers that
# change no meaning are listed; a file still includes what it uses (the layer
# check reads the includes, and a build without them must still compile).
#
#   vitrel_precompile(<target> CORE|WIDGETS)
#
# Off by default: in the sanitizer build each library's header is about 160 MB,
# and loading it costs nearly what it saves (a file of the core measured 5-15 %
# less compile time); it also keeps ccache from sharing objects between trees
# built with and without it.
option(VITREL_PCH "Precompile the common Qt and standard headers" OFF)

set(VITREL_PCH_CORE
    <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <set> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
    <QJsonValue> <QList> <QObject> <QSet> <QString> <QStringList> <QStringView>)
set(VITREL_PCH_WIDGETS ${VITREL_PCH_CORE}
    <QApplication> <QColor> <QEvent> <QFontMetricsF> <QHBoxLayout> <QLabel> <QPainter>
    <QPainterPath> <QPalette> <QPointer> <QPushButton> <QScrollArea> <QTimer> <QToolButton>
    <QVBoxLayout> <QWidget>)

function(vitrel_precompile target kind)
  if(VITREL_PCH)
    target_precompile_headers(${target} PRIVATE ${VITREL_PCH_${kind}})
  endif()
endfunction()

# Line tables are all a sanitizer report or a backtrace needs. Full debug
# information made each test program about 700 MB and a test tree 25 GB, more
# than a small CI disk holds, and costs a sixth of each compile.
option(VITREL_LINE_TABLES "Debug information as line tables only" OFF)
if(VITREL_LINE_TABLES)
  add_compile_options(-g1)
endif()

# Unity builds: each target compiles its files in batches, so the Qt and
# standard headers (and their template code) are read and compiled once per
# batch instead of once per file; about 2.5 times less compile time. A helper
# in an unnamed namespace must have a name of its own within its target.
option(VITREL_UNITY "Compile each target's files in batches" OFF)
if(VITREL_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # A test fixture in an unnamed namespace is fine in its own file; the
  # warning only fires because the batch includes that file.
  add_compile_options(-Wno-subobject-linkage)
endif()

# Programs linked as position-dependent executables: in a sanitizer build each
# check site's data would otherwise carry a run-time relocation, about a
# quarter of every test program's size.
option(VITREL_NO_PIE "Link programs as position-dependent executables" OFF)
if(VITREL_NO_PIE)
  add_link_options(-no-pie)
endif()
