/*
 * Shows the launcher's current weapon and passes mouse input to a WeaponChooser. The chooser and
 * the canvas share painter_. Presses and releases on the canvas go to the chooser; after a release
 * ShowWeapon reads the current weapon afresh, and the dialog closes once the chooser reports
 * Closed.
 */
#include "launcher/front/WeaponDialog.h"

#include <QLabel>
#include <QPixmap>

#include "launcher/front/CanvasView.h"
#include "launcher/front/Look.h"

namespace {

QLabel* MakeLabel(const QString& text, int pixels, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Look::Arial(pixels));
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    // Labels lie over the canvas; without this they would take the clicks meant for it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

WeaponDialog::WeaponDialog(Launcher& launcher, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), launcher_(launcher), painter_(535, 371) {
    setFixedSize(535, 371);
    Look::BlackBackground(*this, "weaponDialog");

    canvas_ = new CanvasView(painter_, this);
    picture_ = new QLabel(this);
    picture_->move(112, 56);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_ = MakeLabel("", 21, "#00ff00", this);
    name_->setGeometry(112, 16, 321, 24);
    name_->setAlignment(Qt::AlignCenter);
    noShoot_ = MakeLabel(WeaponChooser::kNoShootText, 13, "#ff0000", this);
    noShoot_->move(392, 24);
    noShoot_->adjustSize();
    QLabel* oneKind = MakeLabel(WeaponChooser::kOneKindText, 11, "#00ff00", this);
    oneKind->setGeometry(104, 296, 330, 13);
    oneKind->setAlignment(Qt::AlignCenter);

    chooser_ = std::make_unique<WeaponChooser>(launcher_, painter_);
    ShowWeapon();
    canvas_->onPress = [this](int x, int y) { chooser_->MouseDown(x, y); };
    canvas_->onRelease = [this](int, int) {
        chooser_->MouseUp();
        ShowWeapon();
        if (chooser_->Closed()) {
            // Whichever choice closed the chooser, the result is accept, so the dialog's result
            // code does not tell the choices apart.
            accept();
        }
    };
}

// chooser_ is declared last, so it is destroyed before painter_, which it was given.
WeaponDialog::~WeaponDialog() = default;

void WeaponDialog::ShowWeapon() {
    const TKqZelWeapon& weapon =
        LauncherTables::WeaponTable().at(static_cast<size_t>(launcher_.CurrentWeapon()));
    QPixmap pixmap;
    // If the picture fails to load, the previous one stays while the name and the no-shoot note
    // still change.
    if (pixmap.load(QString::fromStdString(launcher_.PicturePath(weapon.Picture)))) {
        picture_->setPixmap(pixmap);
        picture_->adjustSize();
    }
    name_->setText(QString::fromStdString(weapon.Name));
    noShoot_->setVisible(!weapon.Shoots);
}
