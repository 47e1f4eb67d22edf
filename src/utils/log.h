#pragma once

#include <QDebug>

// The debug-only diagnostics log. Release builds define QT_NO_DEBUG_OUTPUT, which compiles it away.
#define qbLog() qDebug().noquote().nospace()
