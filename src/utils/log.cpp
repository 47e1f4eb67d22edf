#include "utils/log.h"

Q_LOGGING_CATEGORY(lcModels, "quillbeam.models", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStores, "quillbeam.stores", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServices, "quillbeam.services", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "quillbeam.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdates, "quillbeam.updates", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "quillbeam.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "quillbeam.app", QtWarningMsg)
