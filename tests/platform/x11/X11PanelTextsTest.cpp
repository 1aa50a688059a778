// What the panel's pages say on the real server: texts that only hold on another kind of
// desktop stay away.

#include "X11PlatformTest.h"

#include "core/Tables.h"
#include "panel/PreferencesView.h"

#include <QLabel>

namespace {

QStringList visibleTexts(const QWidget& view)
{
    QStringList texts;
    for (const QWidget* w : view.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&view)) continue;
        if (auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
        texts << w->toolTip();
    }
    return texts;
}

// Nothing records the screen here (saturation is the outputs' own colour matrix), so the
// permission row claims no permission, and no help text speaks of display kinds or
// filters this desktop does not have.
TEST_F(X11PlatformTest, PreferencesClaimNoRecordingPermissionAndNameNoForeignFeature)
{
    auto c = makeControl();
    PreferencesView view(*c);
    view.refresh();
    const QStringList texts = visibleTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("사용하지 않음")));
    EXPECT_FALSE(texts.contains(QStringLiteral("허용됨")));
    EXPECT_FALSE(texts.contains(QStringLiteral("허용 필요")));
    for (const QString& text : texts)
        for (const QString& foreign : {QStringLiteral("Sidecar"), QStringLiteral("iPad"), QStringLiteral("화면 합성")})
            EXPECT_FALSE(text.contains(foreign)) << qPrintable(text);
}

// Another program moving an output leads to a refresh that puts the adjusted display's
// colour back; the status line does not claim the user applied something.
TEST_F(X11PlatformTest, AnOutsideMoveDoesNotReportAnApply)
{
    auto c = makeControl();
    c->select(c->screens->front().id);
    std::vector<double> v = neutral;
    v[0] = 80;
    c->set(v);
    ASSERT_EQ(*c->status, QStringLiteral("화면에 적용됨"));
    c->status = QString();

    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY2", "--pos", "3840x120"}));
    c->refresh();
    EXPECT_EQ(*c->status, QString());
    EXPECT_EQ(*c->p, v) << "the display keeps its adjustment";
}

} // namespace
