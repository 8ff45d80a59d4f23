/*
 * Builds a fixed-size form over the preference switches and moves their values between check boxes
 * and the preferences file. One index runs through kSwitches, kPlaces, boxes_ and the ticks, so
 * their orders must agree. The constructor fills the boxes from the launcher's folder; Save writes
 * them back and closes the dialog only when that worked.
 */
#include "launcher/front/SettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/ZelError.h"
#include "launcher/front/ErrorBox.h"
#include "launcher/front/Look.h"

namespace {

// The places of the eight boxes, in the order of the switch table.
constexpr std::array<QPoint, Preferences::kCount> kPlaces = {
    QPoint(296, 152), QPoint(296, 184), QPoint(16, 152), QPoint(16, 88),
    QPoint(16, 56),   QPoint(16, 120),  QPoint(16, 184), QPoint(296, 56)};

constexpr const char* kOrange = "color: rgb(255, 128, 0); background: black; border: none;";
constexpr const char* kRed = "color: rgb(255, 0, 0); background: black; border: none;";

QPushButton* MakeButton(const char* caption, int x, int y, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(x, y, 89, 33);
    button->setFlat(true);
    button->setFont(Look::Arial(19));
    button->setStyleSheet(kOrange);
    Look::FitText(*button);
    return button;
}

}  // namespace

SettingsDialog::SettingsDialog(Launcher& launcher, QWidget* parent)
    : QDialog(parent), launcher_(launcher) {
    setWindowTitle("Settings");
    setFixedSize(401, 304);
    Look::BlackBackground(*this, "settingsDialog");
    for (const auto& [text, x, y] : {std::tuple{"Graphics", 24, 32}, std::tuple{"Audio", 296, 32},
                                     std::tuple{"Textures", 304, 128}}) {
        auto* label = new QLabel(text, this);
        label->setFont(Look::Arial(15));
        label->setStyleSheet("color: yellow; background: black;");
        label->move(x, y);
        label->adjustSize();
    }
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const PreferenceSwitch& s = Preferences::kSwitches[i];
        // The caption is passed with its length, so it need not end in a null character.
        boxes_[i] = new QCheckBox(
            QString::fromUtf8(s.caption.data(), static_cast<qsizetype>(s.caption.size())), this);
        boxes_[i]->setFont(Look::Arial(13));
        boxes_[i]->setStyleSheet("color: #00ff00; background: black;");
        boxes_[i]->move(kPlaces[i]);
        boxes_[i]->adjustSize();
        // A hidden box still takes its tick from the file and gives it back in Save, so its
        // setting survives an edit.
        boxes_[i]->setVisible(s.shown);
    }
    ok_ = MakeButton("OK", 296, 224, this);
    cancel_ = MakeButton("CANCEL", 15, 223, this);
    for (QPushButton* button : {ok_, cancel_}) {
        // The pressed signal comes as the mouse goes down, clicked only once it is released over
        // the button, so colour and sound precede the action.
        connect(button, &QPushButton::pressed, this, [this, button] {
            button->setStyleSheet(kRed);
            launcher_.PlayClickSound();
        });
    }
    connect(ok_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    try {
        // Without a value from LoadPreferences the boxes stay unticked. A ZelError is shown and
        // construction still completes.
        if (const auto ticks = Preferences::LoadPreferences(launcher_.Files().Folder())) {
            for (size_t i = 0; i < boxes_.size(); ++i) {
                boxes_[i]->setChecked((*ticks)[i]);
            }
        }
    } catch (const ZelError& error) {
        ErrorBox::Show(this, error.Message());
    }
}

void SettingsDialog::Save() {
    Preferences::Ticks ticks{};
    for (size_t i = 0; i < boxes_.size(); ++i) {
        ticks[i] = boxes_[i]->isChecked();
    }
    try {
        Preferences::SavePreferences(launcher_.Files().Folder(), ticks);
    } catch (const ZelError& error) {
        // The dialog stays open after a failed write, so the button gets its normal colour back
        // for another try.
        ok_->setStyleSheet(kOrange);
        ErrorBox::Show(this, error.Message());
        return;
    }
    accept();
}
