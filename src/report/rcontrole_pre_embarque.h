#pragma once
// The pre-shipment control report screen: company, expedition date,
// destination and order; view or print the report.

#include "platform/data/variant.h"
#include "src/screens/cf_print_form7.h"

namespace report {

// Clocks further apart than this (three hours, in days) refuse a modal showing.
constexpr double kClockTolerance = 0.125;
bool clocksAgree(platform::data::DateTime server, platform::data::DateTime local);

class TF_RControlePreEmbarqueV2 : public screens::TCF_Print_Form7 {
    Q_OBJECT
public:
    explicit TF_RControlePreEmbarqueV2(QWidget* owner = nullptr);

    // Checks the clocks (modal only), then shows the screen. Returns after a
    // modal showing ends; the caller frees the screen then.
    void Mostra(bool Modal);
};

// The module's local clock, as a date-time.
platform::data::DateTime localNow();

}  // namespace report
