#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QCustomPlot;
class QMenu;

namespace zk5 {

// What the chart's menu saves, and where: a picture (at `size` pixels; a PDF
// page of that many points) or the visible data as CSV (`size` unused).
enum class ChartFileKind { kPng, kPdf, kCsv };
struct ChartSaveTarget {
  QString path;
  QSize size;
};
// Asks where (and, for a picture, how large) to save; nullopt when cancelled.
// A size given as malformed text comes back invalid (QSize()).
using ChartSaveChooser = std::function<std::optional<ChartSaveTarget>(ChartFileKind kind, QSize current)>;

// The largest side of a saved picture, in pixels (points for a PDF): a
// picture of 5000 x 5000 pixels takes 100 MB while it is made.
constexpr int kLargestPictureSide = 5000;
// "1200x500" (blanks allowed around the numbers) as a size; QSize() when the
// text is not two whole numbers joined by "x".
QSize PictureSizeFromText(const QString& text);
// The path with the file kind's extension added when its file name has none.
QString WithKindExtension(const QString& path, ChartFileKind kind);

// The chart menu's save and copy actions: the plot as a PNG or PDF picture
// at a chosen size, titled with the charted channels, the plot as shown on
// the clipboard, and the records in view as CSV. Each save and copy tells how
// it ended through Saved; a picture size that is malformed or beyond
// kLargestPictureSide is refused with a message.
class ChartSaving : public QObject {
  Q_OBJECT
 public:
  // Adds the actions to `menu`, after a separator. `charted` says whether
  // the plot holds records (before, "Save data as CSV..." does nothing);
  // `visible_csv` gives the records in view as CSV, `title` the names and
  // units of the charted channels.
  ChartSaving(QCustomPlot* plot, QMenu* menu, std::function<bool()> charted, std::function<std::string()> visible_csv,
              std::function<QString()> title);

  // Replaces the file dialogs (for tests and tools).
  void SetChooser(ChartSaveChooser chooser) { choose_ = std::move(chooser); }

  QAction* SavePngAction() const { return save_png_action_; }
  QAction* SavePdfAction() const { return save_pdf_action_; }
  QAction* CopyAction() const { return copy_action_; }
  QAction* SaveCsvAction() const { return save_csv_action_; }

 signals:
  // A save or copy ended: "<path> has been written", "<path> could not be
  // written", "chart copied", or why nothing was saved.
  void Saved(const QString& status);

 private:
  void SavePicture(ChartFileKind kind);
  bool WriteTitledPicture(ChartFileKind kind, const QString& path, QSize size);
  void CopyPicture();
  void SaveVisibleData();

  QCustomPlot* plot_;
  std::function<bool()> charted_;
  std::function<std::string()> visible_csv_;
  std::function<QString()> title_;
  ChartSaveChooser choose_;
  QAction* save_png_action_;
  QAction* save_pdf_action_;
  QAction* copy_action_;
  QAction* save_csv_action_;
};

}  // namespace zk5
