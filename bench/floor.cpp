// The floor for the benchmark: a bare Qt Widgets window with a menu and sixteen push buttons.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Floor."));
  QMenu* game = window.menuBar()->addMenu(QStringLiteral("Game"));
  game->addAction(QStringLiteral("New"));
  game->addAction(QStringLiteral("Exit"), &window, &QWidget::close);
  auto* client = new QWidget;
  client->setFixedSize(416, 440);
  for (int c = 0; c < 16; ++c) {
    auto* button = new QPushButton(QString::number(c + 1), client);
    button->setGeometry(104 * (c % 4), 24 + 104 * (c / 4), 105, 105);
  }
  window.setCentralWidget(client);
  window.show();
  return app.exec();
}
