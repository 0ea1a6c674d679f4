#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace zk5 {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// What a shortened text keeps: its start, its end, and whether anything
// between them was left out.
TEST(ShortenToFit, KeepsStartsAndFileNamesAndFitsTheWidth) {
  struct Case {
    const char* what;
    QString text;
    QString starts_with;
    QString ends_with;
    bool shortened;
  };
  const QString dir = "/home/ann/captures/2026/december/zabrel-k5/passes/over-europe/";
  const QString name = "zabrelk5_20261213_071914.csv";
  const Case cases[] = {
      {"short text", "Forwarding settings saved in conf.ini", "Forwarding settings saved in conf.ini", "", false},
      {"long path", dir + name, "/home/", "/" + name, true},
      {"path in a message", dir + name + " has been written", "/home/", "/" + name + " has been written", true},
      {"path first in a message with text after it", "reading " + dir + name + ": gone", "reading /home/",
       "/" + name + ": gone", true},
      {"Windows path", "C:\\Users\\ann\\Documents\\captures\\2026\\december\\zabrel-k5\\passes\\" + name, "C:\\",
       "\\" + name, true},
      // A path with no folder to leave out, like a text with no path at all,
      // is cut at its end: it reads from its start.
      {"path with no directory", "/" + QString(60, 'x') + ".kss could not be opened", "/xxxxxxxx", kEllipsis, true},
      {"no path at all",
       "limits.ini ignored line 2: no channel is named \"bus voltage\"; line 3: \"x\" is "
       "not a number; line 4: \"abc\" is not a number; line 6: no \"=\"",
       "limits.ini ignored line 2: no channel", kEllipsis, true},
  };
  const QFont font = QApplication::font();
  constexpr int kWidth = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString fitted = ShortenToFit(font, c.text, kWidth);
    EXPECT_LE(TextWidth(font, fitted), kWidth) << fitted.toStdString();
    EXPECT_TRUE(fitted.startsWith(c.starts_with)) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(c.ends_with)) << fitted.toStdString();
    EXPECT_EQ(fitted != c.text, c.shortened) << fitted.toStdString();
  }
}

TEST(ShortenToFit, LeavesOutTheMiddleOfThePathNotItsEnds) {
  const QString path = "/home/ann/captures/2026/december/zabrel-k5/passes/over-europe/zabrelk5.csv";
  const QFont font = QApplication::font();
  const QString fitted = ShortenToFit(font, path, TextWidth(font, path) - 30);
  ASSERT_EQ(fitted.count(kEllipsis), 1) << fitted.toStdString();
  const qsizetype cut = fitted.indexOf(kEllipsis);
  // What stands either side of the ellipsis is the path's own start and end.
  EXPECT_TRUE(path.startsWith(fitted.left(cut))) << fitted.toStdString();
  EXPECT_TRUE(path.endsWith(fitted.mid(cut + 1))) << fitted.toStdString();
  EXPECT_GT(cut, 6);  // more than the first folder stays where there is room for it
}

}  // namespace
}  // namespace zk5
