#include "rcontrole_pre_embarque.h"

#include <QDateTime>

#include "platform/ui/guard.h"
#include "src/session/global_library.h"

namespace report {

bool clocksAgree(platform::data::DateTime server, platform::data::DateTime local) {
    return !(server - kClockTolerance > local || server + kClockTolerance < local);
}

platform::data::DateTime localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return platform::data::encodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) +
           t.msec() / 86400000.0;
}

TF_RControlePreEmbarqueV2::TF_RControlePreEmbarqueV2(QWidget* owner) : TCF_Print_Form7(owner) {
    setObjectName(QStringLiteral("F_RControlePreEmbarqueV2"));
    setWindowTitle(QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    setClientSize(508, 199);
    FormCreate(this);
}

void TF_RControlePreEmbarqueV2::Mostra(bool Modal) {
    const platform::data::DateTime server = session::DataHoraServidor();
    const platform::data::DateTime local = localNow();
    if (!Modal) {
        show();
        return;
    }
    if (!clocksAgree(server, local)) {
        platform::ui::showWarning(nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    ShowModal();
}

}  // namespace report
