#pragma once
// A point in time: seconds since 1 January 2001 00:00:00 UTC (the reference date of property lists).

#include "foundation/model/QRVNObject.h"

#include <chrono>

class QRVNDate final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Date;
    using Clock = std::chrono::system_clock;
    // Seconds between the Unix epoch and the reference date.
    static constexpr double kReferenceDateUnixSeconds = 978307200.0;

    explicit QRVNDate(double secondsSinceReferenceDate = 0.0) : QRVNObject(kValueKind), seconds_(secondsSinceReferenceDate) {}
    static std::shared_ptr<QRVNDate> fromTimePoint(Clock::time_point t);
    static std::shared_ptr<QRVNDate> now() { return fromTimePoint(Clock::now()); }

    double secondsSinceReferenceDate() const { return seconds_; }
    double unixSeconds() const { return seconds_ + kReferenceDateUnixSeconds; }
    Clock::time_point timePoint() const;

    std::string className() const override { return "NSDate"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override;

private:
    double seconds_;
};
