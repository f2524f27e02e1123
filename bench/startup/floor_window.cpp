// The second reference for start-up times: a window with as many controls as Velmox's main window
// (23 line edits, 24 editable combo boxes, 47 labels and 9 picture buttons), reading no file. What
// Velmox takes beyond it is what its files and its own work cost.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1000, 700);
    int at = 0;
    // Row after row, as the main window's entry panel places its controls.
    const auto place = [&at](QWidget* c) {
        c->setGeometry(10 + (at % 6) * 160, 10 + (at / 6) * 26, 150, 22);
        ++at;
    };
    for (int i = 0; i < 23; ++i) place(new QLineEdit(&w));
    for (int i = 0; i < 24; ++i) {
        auto* box = new QComboBox(&w);
        box->setEditable(true);
        place(box);
    }
    for (int i = 0; i < 47; ++i) place(new QLabel(QStringLiteral("Поле %1").arg(i + 1), &w));
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QLabel(&w);
        button->setPixmap(picture);
        place(button);
    }
    w.show();
    return app.exec();
}
