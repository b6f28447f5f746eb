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
