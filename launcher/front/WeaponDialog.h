#pragma once
// The weapon choice dialog: the weapon's picture and name, the arrows to step through the
// weapons and CANCEL, ACCEPT and SKIP.
#include <QDialog>
#include <memory>

#include "launcher/core/WeaponChooser.h"
#include "launcher/front/QtPainter.h"

class CanvasView;
class QLabel;

class WeaponDialog : public QDialog {
public:
    WeaponDialog(Launcher& launcher, QWidget* parent);
    ~WeaponDialog() override;

    QLabel* NameLabel() const { return name_; }
    QLabel* NoShootLabel() const { return noShoot_; }
    CanvasView* View() const { return canvas_; }

private:
    void ShowWeapon();

    Launcher& launcher_;
    QtPainter painter_;
    CanvasView* canvas_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* noShoot_ = nullptr;
    std::unique_ptr<WeaponChooser> chooser_;
};
