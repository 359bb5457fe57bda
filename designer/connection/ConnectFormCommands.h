#pragma once

// The device conversations run on a connection window: progress lines go to its memo, a refusal
// keeps it open until "Sulje", and a fetched entity list makes the replace question offer
// replacing.

#include "designer/connection/DeviceCommands.h"
#include "designer/connection/TConnectForm.h"

#include <QCoreApplication>

inline DeviceConversation ConversationOf(TConnectForm& form) {
    return DeviceConversation{form.Dialogue(), [&form](const QString& line) { form.AddLine(line); },
                              [&form] { form.AutoClose = false; },
                              [&form] { form.EntityListFetched = true; },
                              [] { QCoreApplication::processEvents(); }};
}
