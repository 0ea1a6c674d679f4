#include "core/record_store.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

bool IsAllZero(const TelemetryRecord& record) {
  for (double v : record.values) {
    if (v != 0) return false;
  }
  for (const IvCurve& curve : record.curves) {
    for (const IvPoint& point : curve.points) {
      if (point.current != 0 || point.voltage != 0) return false;
    }
  }
  return true;
}

void Scribble(TelemetryRecord& record, double value) {
  record.values.fill(value);
  for (IvCurve& curve : record.curves) curve.points.fill({static_cast<float>(value), 1.0f});
}

TEST(RecordStore, EmptyStoreHasNoRecords) {
  RecordStore store;
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(store.LatestRecord(), nullptr);
  for (int i : {-1, 0, 1, 10000, 10001}) EXPECT_EQ(store.RecordAt(i), nullptr) << i;
}

TEST(RecordStore, AppendNumbersRecordsFromOne) {
  RecordStore store;
  store.AppendRecord().values[0] = 1;
  store.AppendRecord().values[0] = 2;
  EXPECT_EQ(store.RecordCount(), 2);
  EXPECT_EQ(store.LatestRecord(), store.RecordAt(2));
  EXPECT_EQ(store.RecordAt(1)->values[0], 1);
  EXPECT_EQ(store.RecordAt(2)->values[0], 2);
  EXPECT_EQ(store.RecordAt(0), nullptr);
  EXPECT_EQ(store.RecordAt(3), nullptr);
}

TEST(RecordStore, ResetForgetsRecordsAndReusedSlotsStartAtZero) {
  RecordStore store;
  Scribble(store.AppendRecord(), 7);
  Scribble(store.AppendRecord(), 8);
  store.ResetRecordStore();
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(store.LatestRecord(), nullptr);
  EXPECT_EQ(store.RecordAt(1), nullptr);

  EXPECT_TRUE(IsAllZero(store.AppendRecord()));
  EXPECT_EQ(store.RecordAt(2), nullptr);
}

TEST(RecordStore, AppendedRecordHasNoReceptionTimeAlsoInASlotThatHadOne) {
  RecordStore store;
  store.AppendRecord().received_ms = 0;  // 1970-01-01T00:00:00Z, a time like any other
  EXPECT_TRUE(store.RecordAt(1)->HasReceptionTime());
  store.ResetRecordStore();
  const TelemetryRecord& reused = store.AppendRecord();
  EXPECT_FALSE(reused.HasReceptionTime());
  EXPECT_EQ(reused.received_ms, kUnknownTime);
}

TEST(RecordStore, KeepsEveryRecordBeyondTenThousandWithoutMovingAny) {
  RecordStore store;
  const TelemetryRecord* first = &store.AppendRecord();
  constexpr int kRecords = 30017;
  for (int i = 2; i <= kRecords; ++i) store.AppendRecord().values[1] = i;

  ASSERT_EQ(store.RecordCount(), kRecords);
  EXPECT_EQ(store.RecordAt(1), first);
  for (int i : {2, 10000, 10001, 10240, 10241, kRecords}) {
    ASSERT_NE(store.RecordAt(i), nullptr) << i;
    EXPECT_EQ(store.RecordAt(i)->values[1], i);
  }
  EXPECT_EQ(store.LatestRecord(), store.RecordAt(kRecords));
}

}  // namespace
}  // namespace zk5
