// A fresh event store with English selected, shared by the history window tests.
#pragma once

#include "core/Localization.h"
#include "core/Paths.h"
#include "history/EventStore.h"
#include "history/TimeStamp.h"
#include "support/program/EnglishCopy.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kestrum::test {

inline const QString kAlice = QStringLiteral("alice@example.org");
inline const QString kBob = QStringLiteral("bob@example.org");
inline const QString kChat = QStringLiteral("Kestrum.ChatMsg");
inline const QString kHeadline = QStringLiteral("Kestrum.Headline");
inline const QString kException = QStringLiteral("Kestrum.App.Exception");

class HistoryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store_ = std::make_unique<EventStore>(dir_.filePath(QStringLiteral("data")));
    ASSERT_TRUE(store_->IsOpen());
    const QString program = dir_.filePath(QStringLiteral("program"));
    ASSERT_NO_FATAL_FAILURE(UseEnglishCopy(program));
  }
  void TearDown() override { TLocalization::Instance().Clear(); }

  // The n-th minute after a fixed start, so later records are newer.
  static DATE At(int minute) {
    return history::ToDate(QDateTime(QDate(2024, 3, 5), QTime(8, 0)).addSecs(60LL * minute));
  }

  void Write(const QString& type, int minute, const QString& jid, const QString& name, const QString& text,
             std::int32_t direction = 0) {
    ASSERT_TRUE(store_->WriteEventToDB(type, At(minute), direction, jid, name, text));
  }

  void WriteHeadline(int minute, const QString& subject, const QString& body, const QString& url) {
    ASSERT_TRUE(store_->WriteEventToDB(kHeadline, At(minute), 0, QStringLiteral("news.example.org"),
                                       QStringLiteral("News"), subject, body, url));
  }

  // 250 chat lines from Alice (text "alice <minute>"), with Bob's lines and program errors
  // among them; the newest record of all is an error.
  void WriteBusyHistory() {
    for (int minute = 0; minute < 250; ++minute) {
      Write(kChat, minute * 2, kAlice, QStringLiteral("Alice"), QStringLiteral("alice %1").arg(minute));
      if (minute % 10 == 0) Write(kChat, minute * 2 + 1, kBob, QStringLiteral("Bob"), QStringLiteral("bob"));
      if (minute % 7 == 0) Write(kException, minute * 2 + 1, {}, QStringLiteral("Kestrum"), QStringLiteral("boom"));
    }
    Write(kException, 10000, {}, QStringLiteral("Kestrum"), QStringLiteral("latest boom"));
  }

  QTemporaryDir dir_;
  std::unique_ptr<EventStore> store_;
};

}  // namespace kestrum::test
