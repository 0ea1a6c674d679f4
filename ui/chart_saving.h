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
using ChartSaveChooser = std::function<std::optional<ChartSaveTarget>(ChartFileKind kind, QSize current)>;

// The chart menu's save and copy actions: the plot as a PNG or PDF picture
// at a chosen size, the plot as shown on the clipboard, and the records in
// view as CSV. Each save tells how it ended through Saved.
class ChartSaving : public QObject {
  Q_OBJECT
 public:
  // Adds the actions to `menu`, after a separator. `charted` says whether
  // the plot holds records (before, "Save data as CSV..." does nothing);
  // `visible_csv` gives the records in view as CSV.
  ChartSaving(QCustomPlot* plot, QMenu* menu, std::function<bool()> charted, std::function<std::string()> visible_csv);

  // Replaces the file dialogs (for tests and tools).
  void SetChooser(ChartSaveChooser chooser) { choose_ = std::move(chooser); }

  QAction* SavePngAction() const { return save_png_action_; }
  QAction* SavePdfAction() const { return save_pdf_action_; }
  QAction* CopyAction() const { return copy_action_; }
  QAction* SaveCsvAction() const { return save_csv_action_; }

 signals:
  // A save ended: "<path> has been written" or "<path> could not be written".
  void Saved(const QString& status);

 private:
  void SavePicture(ChartFileKind kind);
  void CopyPicture();
  void SaveVisibleData();

  QCustomPlot* plot_;
  std::function<bool()> charted_;
  std::function<std::string()> visible_csv_;
  ChartSaveChooser choose_;
  QAction* save_png_action_;
  QAction* save_pdf_action_;
  QAction* copy_action_;
  QAction* save_csv_action_;
};

}  // namespace zk5
