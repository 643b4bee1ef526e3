// QuorvelRemover: started by Quorvel from a copy in a temporary folder, runs
// the removal script while Quorvel quits, shows its five steps, writes one
// "ERGEBNIS" line to standard output and, on OK, deletes the temporary folder
// and its own traces.

#include "IconFile.h"
#include "RemoverController.h"
#include "RemoverOptions.h"
#include "RemoverWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

int main(int argc, char **argv)
{
    // The arguments as started, the program path included, read before Qt
    // sees them: Qt takes options such as "-reverse" or "-style" out of
    // argv, and a path or bundle value must never be one of them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Entfernen"));
    QApplication::setDesktopFileName(QStringLiteral("com.pelkam.Quorvel.Remover"));

    const RemoverOptions options = RemoverOptions::parse(arguments, QDir::currentPath());

    QPixmap icon;
    if (const QImage image = IconFile::load(options.icon); !image.isNull())
        icon = QPixmap::fromImage(image);
    if (icon.isNull())
        icon = RemoverWindow::ownIcon(256);
    QApplication::setWindowIcon(QIcon(icon));

    RemoverWindow window{RemoverText(options.english), icon};
    RemoverController controller(options, &window);
    QObject::connect(&window, &RemoverWindow::okPressed, &controller, &RemoverController::close);
    window.show();
    window.raise();
    window.activateWindow();
    QTimer::singleShot(0, &controller, &RemoverController::run);
    return app.exec();
}
