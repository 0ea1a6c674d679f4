#include "ui/chart_saving.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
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
  if (kind == ChartFileKind::kCsv) return ChartSaveTarget{path, current};
  bool ok = false;
  const QString text = QInputDialog::getText(parent, "Size", "Width x height in pixels:", QLineEdit::Normal,
                                             QString("%1x%2").arg(current.width()).arg(current.height()), &ok);
  const QStringList parts = text.split('x');
  const int width = parts.value(0).trimmed().toInt();
  const int height = parts.value(1).trimmed().toInt();
  if (!ok || parts.size() != 2 || width <= 0 || height <= 0) return std::nullopt;
  return ChartSaveTarget{path, QSize(width, height)};
}

}  // namespace

ChartSaving::ChartSaving(QCustomPlot* plot, QMenu* menu, std::function<bool()> charted,
                         std::function<std::string()> visible_csv)
    : QObject(menu),
      plot_(plot),
      charted_(std::move(charted)),
      visible_csv_(std::move(visible_csv)),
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
  const QSize size = target->size;
  const bool saved = kind == ChartFileKind::kPdf ? plot_->savePdf(target->path, size.width(), size.height())
                                                 : plot_->savePng(target->path, size.width(), size.height());
  emit Saved(target->path + (saved ? " has been written" : " could not be written"));
}

void ChartSaving::CopyPicture() { QApplication::clipboard()->setPixmap(plot_->toPixmap()); }

void ChartSaving::SaveVisibleData() {
  if (!charted_()) return;
  const std::optional<ChartSaveTarget> target = choose_(ChartFileKind::kCsv, plot_->size());
  if (!target) return;
  const std::string csv = visible_csv_();
  QSaveFile file(target->path);
  const bool saved = file.open(QIODevice::WriteOnly) &&
                     file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                     file.commit();
  emit Saved(target->path + (saved ? " has been written" : " could not be written: " + file.errorString()));
}

}  // namespace zk5
