#pragma once
// The settings dialog: the graphics and sound switches of "Preferencez.ini", OK writes them,
// CANCEL closes without writing.
#include <QDialog>
#include <array>

#include "launcher/core/Launcher.h"
#include "launcher/core/Preferences.h"

class QCheckBox;
class QPushButton;

class SettingsDialog : public QDialog {
public:
    SettingsDialog(Launcher& launcher, QWidget* parent);

    QCheckBox* Box(int index) const { return boxes_[static_cast<size_t>(index)]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void Save();

    Launcher& launcher_;
    std::array<QCheckBox*, Preferences::kCount> boxes_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
