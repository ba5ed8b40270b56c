// Writes the program's icon as a PNG for the desktop entry: the idle status
// icon, enlarged without smoothing so that it stays crisp.
#include "tray/StatusIcons.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: tapemill_write_icon <file.png>\n";
        return 2;
    }
    const QImage icon = tapemill::statusIconImage(tapemill::icon::kIdle).scaled(64, 64);
    return icon.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
