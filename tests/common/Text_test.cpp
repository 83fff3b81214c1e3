/*
 * Checks the text and time helpers, mostly with tables of inputs and expected results. The time
 * tests set TZ through a ScopedEnv so that the machine's own zone does not matter. LocalDays and
 * UtcSeconds build the two sides of a conversion without using the helpers under test.
 */
#include "common/Text.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

namespace {

TEST(FormatFileSize, Bounds)
{
    // The unit is chosen before rounding: 1048575 bytes are just under 1024 K, so they print as
    // 1024.00K and not as 1.00M. Bytes are shown without decimals, and -5 stays in bytes.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        { 0, "0B" },
        { -5, "-5B" },
        { 1023, "1023B" },
        { 1024, "1.00K" },
        { 1536, "1.50K" },
        { 1048575, "1024.00K" },
        { 1048576, "1.00M" },
        { 1073741823, "1024.00M" },
        { 1073741824, "1.00G" },
        { 5368709120LL * 3, "15.00G" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(Md5Hex, KnownDigests)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(FaviconFileName("abc"), "900150983cd24fb0d6963f7d28e17f72.ico");
}

TEST(Md5Hex, EveryNonAsciiCharacterCountsAsQuestionMark)
{
    EXPECT_EQ(Md5Hex(QStringLiteral("http://例子.测试/页")), Md5Hex("http://?" "?.?" "?/?"));
    EXPECT_EQ(Md5Hex(QStringLiteral("é")), Md5Hex("?"));
    // A character outside the basic plane is one character, so one "?".
    EXPECT_EQ(Md5Hex(QString::fromUcs4(U"a\U0001F600b")), Md5Hex("a?b"));
}

TEST(HasMultiByteChars, AnyNonAsciiText)
{
    EXPECT_FALSE(HasMultiByteChars(""));
    // 0x7f is the highest ASCII code, so this text touches the upper edge of what counts as plain.
    EXPECT_FALSE(HasMultiByteChars("plain ascii ~\x7f"));
    EXPECT_TRUE(HasMultiByteChars(QStringLiteral("下载")));
    EXPECT_TRUE(HasMultiByteChars(QStringLiteral("café")));
}

TEST(ShiftToHotKeyModifiers, Bits)
{
    // Alt is 1, Control 2 and Shift 4, added together, so all three give 7. Meta and Keypad add
    // nothing: Control with Meta is still 2.
    const struct {
        Qt::KeyboardModifiers modifiers;
        unsigned bits;
    } cases[] = {
        { Qt::NoModifier, 0 },
        { Qt::ShiftModifier, 4 },
        { Qt::ControlModifier, 2 },
        { Qt::AltModifier, 1 },
        { Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7 },
        { Qt::MetaModifier | Qt::KeypadModifier, 0 },
        { Qt::ControlModifier | Qt::MetaModifier, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftToHotKeyModifiers(c.modifiers), c.bits) << int(c.modifiers);
}

// Days since 1899-12-30 for a wall-clock date and time.
double LocalDays(const QDate& date, const QTime& time)
{
    // A day has 86400000 milliseconds, so noon adds 0.5. Each day counts as 24 hours, even one on
    // which the clocks change.
    return QDate(1899, 12, 30).daysTo(date) + time.msecsSinceStartOfDay() / 86400000.0;
}

qint64 UtcSeconds(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

TEST(LocalTime, FollowsDaylightSavingInBerlin)
{
    ScopedEnv tz("TZ", "Europe/Berlin");
    // On the two change days the switch comes in the early morning, so noon already has the new
    // offset. A conversion that took the offset at midnight would be an hour out.
    const struct {
        QDate date;
        QTime local;
        QTime utc;
    } cases[] = {
        { QDate(2021, 7, 1), QTime(12, 0), QTime(10, 0) },    // summer time, UTC+2
        { QDate(2021, 1, 15), QTime(12, 0), QTime(11, 0) },   // winter time, UTC+1
        { QDate(2021, 10, 31), QTime(12, 0), QTime(11, 0) },  // the day summer time ends
        { QDate(2021, 3, 28), QTime(12, 34, 56), QTime(10, 34, 56) }, // the day it begins
    };
    for (const auto& c : cases) {
        const double local = LocalDays(c.date, c.local);
        const qint64 utc = UtcSeconds(c.date, c.utc);
        EXPECT_EQ(LocalTimeToUnix(local), utc) << c.date.toString().toStdString();
        EXPECT_DOUBLE_EQ(UnixToLocalTime(utc), local) << c.date.toString().toStdString();
        // Most times of day have no exact binary fraction, so the way back must round; cutting off
        // the fraction could lose a second.
        EXPECT_EQ(LocalTimeToUnix(UnixToLocalTime(utc)), utc);
    }
}

TEST(LocalTime, ChinaIsLocalMinusEightHours)
{
    ScopedEnv tz("TZ", "Asia/Shanghai");
    for (const QDate& date : { QDate(2021, 7, 1), QDate(2021, 1, 15), QDate(1995, 12, 31) }) {
        const QTime time(23, 59, 59);
        // The wall-clock time read as if it were UTC. Shanghai is 8 hours ahead, so the true value
        // is 8 * 3600 = 28800 seconds less.
        const qint64 wall = UtcSeconds(date, time);
        EXPECT_EQ(LocalTimeToUnix(LocalDays(date, time)), wall - 28800);
        EXPECT_DOUBLE_EQ(UnixToLocalTime(wall - 28800), LocalDays(date, time));
    }
}

TEST(LocalTime, SecondsRoundHalfToEven)
{
    // In UTC no offset applies, and 25569 days after 1899-12-30 is 1970-01-01, so each result is
    // just the rounded fraction of a day.
    ScopedEnv tz("TZ", "UTC");
    // 1/256 and 3/256 of a day are exactly 337.5 and 1012.5 seconds.
    EXPECT_EQ(LocalTimeToUnix(25569.0 + 1.0 / 256), 338);
    // 1012.5 goes down to the even 1012, while 337.5 above goes up to 338; rounding halves up
    // would give 1013 here.
    EXPECT_EQ(LocalTimeToUnix(25569.0 + 3.0 / 256), 1012);
    EXPECT_EQ(LocalTimeToUnix(25569.0 - 1.0 / 256), -338);
}

} // namespace
