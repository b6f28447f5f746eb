# What keeps a clean build short on a small machine.

# The test build makes the project's own libraries shared: linked statically,
# every one of the ~80 test and benchmark programs would copy all of them and
# link them again.
option(VITREL_SHARED_LIBS "Build the project's own libraries as shared libraries" OFF)
if(VITREL_SHARED_LIBS)
  set(VITREL_LIB_TYPE SHARED)
else()
  set(VITREL_LIB_TYPE STATIC)
endif()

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
#   vitrel_precompile(<target> CORE|WIDGETS|TEST|TEST_WIDGETS)
#   vitrel_precompile_like(<target> <other>)  reuse <other>'s header: the two
#       must link the same Qt modules so that their definitions agree.
option(VITREL_PCH "Precompile the common Qt and standard headers" ON)

set(VITREL_PCH_CORE
    <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <set> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
    <QJsonValue> <QList> <QObject> <QSet> <QString> <QStringList> <QStringView>)
set(VITREL_PCH_WIDGETS ${VITREL_PCH_CORE}
    <QApplication> <QColor> <QEvent> <QFontMetricsF> <QHBoxLayout> <QLabel> <QPainter>
    <QPainterPath> <QPalette> <QPointer> <QPushButton> <QScrollArea> <QTimer> <QToolButton>
    <QVBoxLayout> <QWidget>)
set(VITREL_PCH_TEST ${VITREL_PCH_CORE}
    <limits> <gtest/gtest.h> <QDir> <QFile> <QSignalSpy> <QTemporaryDir> <QTest> <QTimeZone>)
set(VITREL_PCH_TEST_WIDGETS ${VITREL_PCH_TEST} ${VITREL_PCH_WIDGETS})

function(vitrel_precompile target kind)
  if(VITREL_PCH)
    target_precompile_headers(${target} PRIVATE ${VITREL_PCH_${kind}})
  endif()
endfunction()

function(vitrel_precompile_like target other)
  if(VITREL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${other})
  endif()
endfunction()
