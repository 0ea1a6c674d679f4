// zabrel-k5-decoder: the decoder's window.
//
//   zabrel-k5-decoder [FILE...]
//
// FILEs given (by a file manager's "Open with", or typed) are opened as one
// batch, each as the kind its name tells: "*.kss" a KISS capture, "*.csv" a
// SatNOGS frame export, any other a hex-text capture.

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <QTimer>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zabrel-K5 Telemetry Decoder");
  QApplication::setApplicationVersion(ZK5_VERSION);
  // One style on every desktop, so the fixed pixel layout looks as designed.
  QApplication::setStyle(QStyleFactory::create("Fusion"));

  QCommandLineParser parser;
  parser.setApplicationDescription("The window of the Zabrel-K5 telemetry decoder.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      "FILE", "Captures to open as one batch: *.kss KISS, *.csv SatNOGS export, others hex text.", "[FILE...]");
  parser.process(app);

  zk5::MainWindow window;
  window.show();
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) QTimer::singleShot(0, &window, [&window, files] { window.OpenCaptureFiles(files); });
  return QApplication::exec();
}
