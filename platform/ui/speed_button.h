#pragma once
// The toolbars' flat button: caption with an "&" accelerator under room for a
// two-state glyph, the hint as tool tip, optionally a bold navy caption.

#include <QIcon>
#include <QToolButton>

namespace platform::ui {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
    SpeedButton(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }

    // The glyph shows above the caption; `disabled` is the second state
    // (greyed from `normal` when not given).
    void setGlyph(const QIcon& normal, const QIcon& disabled = {});
    void setGlyph(const QPixmap& normal, const QPixmap& disabled = {});

    // Bold navy caption in the layouts' "MS Sans Serif" -11.
    void setNavyCaption(bool on);
    bool navyCaption() const { return navyCaption_; }

    // The "Click" of the layouts: emits clicked() as a user click would.
    void performClick() { click(); }

private:
    bool navyCaption_ = false;
};

}  // namespace platform::ui
