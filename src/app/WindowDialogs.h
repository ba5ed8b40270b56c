#pragma once

#include "Platform.h"
#include "ProgramDialogs.h"
#include "settings/SettingsStore.h"

class QWidget;

namespace tapemill {

// The settings and start-time dialogs as windows owned by the main window.
class WindowDialogs : public ProgramDialogs {
public:
    WindowDialogs(const Platform& platform, SettingsStore& settings, QWidget* owner);

    bool runSettingsDialog(const QString& title, const QString& validationMessage) override;
    void reportUnreadableSettings(const QString& message) override;
    StartTimeChoice runStartTimeDialog() override;

private:
    const Platform& m_platform;
    SettingsStore& m_settings;
    QWidget* m_owner;
};

} // namespace tapemill
