// Entry of the launcher: the main window on the launcher's own folder, which is also the game's.
#include <QApplication>
#include <QDir>

#include "launcher/core/ForkExecRunner.h"
#include "launcher/front/MainWindow.h"
#include "launcher/front/SdlSoundPlayer.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    SdlSoundPlayer sounds;
    ForkExecRunner runner;
    MainWindow window(folder, folder + "/launcher.ini", sounds, runner);
    if (window.Behaviour().Blocked()) {
        return 1;
    }
    window.show();
    return application.exec();
}
