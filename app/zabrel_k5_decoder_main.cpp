// zabrel-k5-decoder: the decoder's window.

#include <QApplication>
#include <QStyleFactory>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zabrel-K5 Telemetry Decoder");
  // One style on every desktop, so the fixed pixel layout looks as designed.
  QApplication::setStyle(QStyleFactory::create("Fusion"));

  zk5::MainWindow window;
  window.show();
  return QApplication::exec();
}
