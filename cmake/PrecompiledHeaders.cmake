# Precompiled headers for the targets with the most units: the Qt, JSON and standard headers that
# nearly every unit of theirs reads are parsed once per target instead of once per unit. Only the
# compilers see them: clang-tidy reads the compile commands without them (scripts/tidy-cached.py),
# so a unit that forgets an include of its own still fails the lint. Off until a whole build and
# its tests have passed with them on (-DQB_PCH=ON).
option(QB_PCH "Precompile the common headers of the large targets" OFF)

# What the core's units read: no Widgets there.
set(QB_PCH_CORE_HEADERS
    <algorithm> <chrono> <cmath> <functional> <memory> <optional> <string> <utility> <vector>
    <QByteArray> <QColor> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QList> <QObject>
    <QPointer> <QPromise> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
    <nlohmann/json.hpp>)
set(QB_PCH_WIDGETS_HEADERS ${QB_PCH_CORE_HEADERS}
    <QApplication> <QCheckBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QMouseEvent> <QPainter>
    <QPainterPath> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
set(QB_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir>)

# qb_precompile_headers(TARGET CORE|WIDGETS [TESTS]): the set for a target of that kind.
function(qb_precompile_headers target kind)
    if(NOT QB_PCH)
        return()
    endif()
    set(headers ${QB_PCH_${kind}_HEADERS})
    if("TESTS" IN_LIST ARGN)
        list(APPEND headers ${QB_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
