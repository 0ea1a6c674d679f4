/*
 * Adds save and copy actions to a chart's menu and carries them out. A picture save asks choose_
 * for a path and a size, refuses a size that SizeAllowed rejects, adds the extension, and then
 * writes the plot with a title row put in for the write only. A CSV save asks for a path alone and
 * writes the text that visible_csv_ gives. Every save that gets as far as writing, and every copy,
 * reports through Saved; cancelling a dialog, or a CSV save with nothing charted, ends silently.
 */
#include "ui/chart_saving.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <utility>

namespace zk5 {
namespace {

// The file dialog, and for a picture its size as "WIDTHxHEIGHT" pixels.
std::optional<ChartSaveTarget> AskWhereToSave(QWidget* parent, ChartFileKind kind, QSize current) {
  const char* filter = kind == ChartFileKind::kPng   ? "PNG pictures (*.png)"
                       : kind == ChartFileKind::kPdf ? "PDF documents (*.pdf)"
                                                     : "CSV files (*.csv)";
  const QString path = QFileDialog::getSaveFileName(parent, "Save", QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  // A CSV needs no size, so the current one passes through unused.
  if (kind == ChartFileKind::kCsv) return ChartSaveTarget{path, current};
  bool ok = false;
  // The prompt starts on the plot's present size, such as "900x420".
  const QString text = QInputDialog::getText(parent, "Size", "Width x height in pixels:", QLineEdit::Normal,
                                             QString("%1x%2").arg(current.width()).arg(current.height()), &ok);
  // Cancelling the size prompt cancels the whole save, though a path was already chosen.
  if (!ok) return std::nullopt;
  // Malformed text becomes QSize(), which SizeAllowed refuses in SavePicture.
  return ChartSaveTarget{path, PictureSizeFromText(text)};
}

bool SizeAllowed(QSize size) {
  // Both sides must be from 1 to kLargestPictureSide: "0x500" and "5001x10" are refused, as is the
  // invalid QSize() that malformed text gives.
  return size.isValid() && !size.isEmpty() && size.width() <= kLargestPictureSide &&
         size.height() <= kLargestPictureSide;
}

}  // namespace

QSize PictureSizeFromText(const QString& text) {
  // Only a lowercase x splits: "1200X500" is one part and "1x2x3" is three, and both give QSize().
  // toInt accepts a sign, so "-5x10" parses and is left for SizeAllowed to refuse.
  const QStringList parts = text.split('x');
  if (parts.size() != 2) return {};
  bool width_ok = false;
  bool height_ok = false;
  const int width = parts[0].trimmed().toInt(&width_ok);
  const int height = parts[1].trimmed().toInt(&height_ok);
  if (!width_ok || !height_ok) return {};
  return {width, height};
}

QString WithKindExtension(const QString& path, ChartFileKind kind) {
  // Any suffix keeps the path as it is, so "chart.v2" is not given ".png".
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + (kind == ChartFileKind::kPng ? ".png" : kind == ChartFileKind::kPdf ? ".pdf" : ".csv");
}

// The menu owns this object, and the default chooser opens its dialogs over the plot.
ChartSaving::ChartSaving(QCustomPlot* plot, QMenu* menu, std::function<bool()> charted,
                         std::function<std::string()> visible_csv, std::function<QString()> title)
    : QObject(menu),
      plot_(plot),
      charted_(std::move(charted)),
      visible_csv_(std::move(visible_csv)),
      title_(std::move(title)),
      choose_([plot](ChartFileKind kind, QSize current) { return AskWhereToSave(plot, kind, current); }) {
  menu->addSeparator();
  save_png_action_ = menu->addAction("Save chart as PNG...", this, [this] { SavePicture(ChartFileKind::kPng); });
  save_png_action_->setObjectName("MnuSavePng");
  save_pdf_action_ = menu->addAction("Save chart as PDF...", this, [this] { SavePicture(ChartFileKind::kPdf); });
  save_pdf_action_->setObjectName("MnuSavePdf");
  copy_action_ = menu->addAction("Copy chart", this, &ChartSaving::CopyPicture);
  copy_action_->setObjectName("MnuCopyChart");
  save_csv_action_ = menu->addAction("Save data as CSV...", this, &ChartSaving::SaveVisibleData);
  save_csv_action_->setObjectName("MnuSaveChartCsv");
}

void ChartSaving::SavePicture(ChartFileKind kind) {
  const std::optional<ChartSaveTarget> target = choose_(kind, plot_->size());
  if (!target) return;
  // The size is checked before anything is written, so a bad size leaves no file behind.
  if (!SizeAllowed(target->size)) {
    emit Saved(
        QString("chart not saved: give the size as WIDTHxHEIGHT, each from 1 to %1 pixels").arg(kLargestPictureSide));
    return;
  }
  const QString path = WithKindExtension(target->path, kind);
  const bool saved = WriteTitledPicture(kind, path, target->size);
  emit Saved(path + (saved ? " has been written" : " could not be written"));
}

// The picture names what it shows: a title line with the charted channels
// and their units stands above the plot while it is written.
bool ChartSaving::WriteTitledPicture(ChartFileKind kind, const QString& path, QSize size) {
  QCPLayoutGrid* layout = plot_->plotLayout();
  // The new row 0 pushes the plot's existing elements down to row 1, so the title stands above
  // them.
  layout->insertRow(0);
  auto* title = new QCPTextElement(plot_, title_(), QFont(plot_->font().family(), 9, QFont::Bold));
  layout->addElement(0, 0, title);
  const bool saved = kind == ChartFileKind::kPdf ? plot_->savePdf(path, size.width(), size.height())
                                                 : plot_->savePng(path, size.width(), size.height());
  // remove deletes the title element; simplify then drops the empty row, which puts the layout
  // back as it was before the write.
  layout->remove(title);
  layout->simplify();
  // The on-screen plot is redrawn with the restored layout on a later pass of the event loop.
  plot_->replot(QCustomPlot::rpQueuedReplot);
  return saved;
}

void ChartSaving::CopyPicture() {
  // The clipboard gets the plot at its on-screen size, without a title row.
  QApplication::clipboard()->setPixmap(plot_->toPixmap());
  emit Saved("chart copied");
}

void ChartSaving::SaveVisibleData() {
  // With nothing charted, no dialog opens and Saved is not emitted.
  if (!charted_()) return;
  const std::optional<ChartSaveTarget> target = choose_(ChartFileKind::kCsv, plot_->size());
  if (!target) return;
  const QString path = WithKindExtension(target->path, ChartFileKind::kCsv);
  const std::string csv = visible_csv_();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves an existing file as it was.
  QSaveFile file(path);
  // A short write counts as a failure and skips the commit.
  const bool saved = file.open(QIODevice::WriteOnly) &&
                     file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                     file.commit();
  emit Saved(path + (saved ? " has been written" : " could not be written: " + file.errorString()));
}

}  // namespace zk5
