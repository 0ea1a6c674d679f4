#include "export/sids_report.h"

#include <gtest/gtest.h>

#include "export/line_batches.h"

namespace zk5 {
namespace {

const SidsSettings kStation{"https://db.example.org/api/telemetry/", "99999", "DK0XY", "8.95564E", "49.73145N"};

TEST(SidsFormBody, EveryFieldInOrderFormEncoded) {
  SidsSettings station = kStation;
  station.callsign = "DK0XY/P+1 &x=y";
  EXPECT_EQ(SidsFormBody(station, {1'797'157'293'560, "A8AA0F"}),
            "noradID=99999&source=DK0XY%2FP%2B1%20%26x%3Dy&timestamp=2026-12-13T10%3A21%3A33.560Z&frame=A8AA0F"
            "&locator=longLat&longitude=8.95564E&latitude=49.73145N");
}

TEST(SidsFormBody, MillisecondsAlwaysHaveThreeDigits) {
  EXPECT_NE(SidsFormBody(kStation, {1'797'157'293'005, "00"}).find("timestamp=2026-12-13T10%3A21%3A33.005Z"),
            std::string::npos);
  EXPECT_NE(SidsFormBody(kStation, {1'797'157'293'000, "00"}).find("timestamp=2026-12-13T10%3A21%3A33.000Z"),
            std::string::npos);
}

TEST(SidsSettingsProblem, SaysWhatKeepsTheSettingsFromUse) {
  const struct {
    std::string SidsSettings::*member;
    std::string value;
    std::optional<std::string> problem;
  } cases[] = {
      {&SidsSettings::callsign, "", "CALLSIGN is missing"},
      {&SidsSettings::longitude, "", "LONGITUDE is missing"},
      {&SidsSettings::latitude, "", "LATITUDE is missing"},
      {&SidsSettings::norad_id, "", "NORAD_ID is missing"},
      {&SidsSettings::url, "", "SIDS_URL is missing"},
      {&SidsSettings::url, "file:///etc/passwd", "SIDS_URL must begin with https:// or http://"},
      {&SidsSettings::url, "db.satnogs.org/api/telemetry/", "SIDS_URL must begin with https:// or http://"},
      {&SidsSettings::url, "http://127.0.0.1:8080/", std::nullopt},
      {&SidsSettings::norad_id, "9999x", "NORAD_ID must be a number"},
      {&SidsSettings::longitude, "8.95564", "LONGITUDE must look like 8.95564E"},
      {&SidsSettings::longitude, "181E", "LONGITUDE must look like 8.95564E"},
      {&SidsSettings::longitude, "-8.9W", "LONGITUDE must look like 8.95564E"},
      {&SidsSettings::latitude, "49.73145E", "LATITUDE must look like 49.73145N"},
      {&SidsSettings::latitude, "91N", "LATITUDE must look like 49.73145N"},
      {&SidsSettings::longitude, "179.99W", std::nullopt},
      {&SidsSettings::longitude, "0E", std::nullopt},
      {&SidsSettings::latitude, "33.9S", std::nullopt},
      {&SidsSettings::latitude, "90N", std::nullopt},
  };
  for (const auto& c : cases) {
    SidsSettings settings = kStation;
    settings.*c.member = c.value;
    EXPECT_EQ(SidsSettingsProblem(settings), c.problem) << c.value;
  }
}

TEST(LineBatches, BatchesHoldAtMostTheirLinesAndABatchOutTakesNoMore) {
  LineBatches batches(2);
  for (const char* line : {"a\n", "b\n", "c\n"}) batches.Add(line);
  EXPECT_EQ(batches.BatchCount(), 2u);
  EXPECT_EQ(batches.SealFrontBody(), "a\nb\n");
  batches.DropFront();
  EXPECT_EQ(batches.SealFrontBody(), "c\n");
  batches.Add("d\n");  // the batch holding c is out: d waits for the next
  EXPECT_EQ(batches.PendingLines(), 2);
  batches.DropFront();
  EXPECT_EQ(batches.SealFrontBody(), "d\n");
  batches.DropFront();
  EXPECT_TRUE(batches.Empty());
  EXPECT_EQ(batches.SentLines(), 4);
}

}  // namespace
}  // namespace zk5
