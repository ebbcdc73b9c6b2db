// ico_to_png ICO SIZE PNG: writes the SIZE x SIZE image of a Windows icon
// file as PNG, for the desktop's icon theme.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: ico_to_png ICO SIZE PNG\n");
        return 2;
    }
    int size = QString::fromLocal8Bit(argv[2]).toInt();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    do {
        QImage image = reader.read();
        if (!image.isNull() && image.width() == size && image.height() == size)
            return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
    } while (reader.jumpToNextImage());
    std::fprintf(stderr, "ico_to_png: %s has no %dx%d image\n", argv[1], size, size);
    return 1;
}
