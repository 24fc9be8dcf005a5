/*
 * Builds a table of two sections from values loaded once, and turns taps in the second section
 * into either a code handed to respond_ or an address opened outside the app. The constructor's
 * row order and the case numbers in tapRow describe the same list, so a row added or moved in one
 * must be changed in the other. The look of a link row is settled at construction, while its
 * address is worked out again at each tap.
 */
#include "settings/options/AboutDlg.h"

#include "platform/core/Strings.h"
#include "settings/options/OptionHooks.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/GroupedTable.h"

#include <QCoreApplication>
#include <QLocale>
#include <QResizeEvent>

namespace {

// The disclosure flag sets both the arrow and whether the row can be selected, so a row without an
// arrow is plain text.
TableRow row(const QString& title, const QString& value, bool disclosure)
{
    TableRow r;
    r.title = title;
    r.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
    r.titleColor = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    r.detail = value;
    r.detailFont = FunctionAppearance::defaultBoldFontWithSize(15);
    r.accessory = disclosure ? TableRow::Accessory::Disclosure : TableRow::Accessory::None;
    r.selectable = disclosure;
    return r;
}

QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// A link row with no address to open says so and cannot be tapped.
TableRow linkRow(const QString& title, bool available)
{
    TableRow r = row(title, available ? QString() : text("about_link_unset"), available);
    if (!available)
        r.detailColor = QColor(142, 142, 147);
    return r;
}

} // namespace

QString AboutDlg::versionText()
{
    QString v = QCoreApplication::applicationVersion();
    // An unset application version reads as "v1.0"; a version of "2.3" gives "v2.3".
    if (v.isEmpty())
        v = QStringLiteral("1.0");
    return QStringLiteral("v%1").arg(v);
}

// values_ is loaded before the body runs because socialLink and websiteLink read it while the rows
// are built.
AboutDlg::AboutDlg(std::function<void(int, int)> respond, QWidget* parent)
    : NavScreen(parent), respond_(std::move(respond)), values_(AboutValues::load()), table_(new GroupedTable(this))
{
    setTitle(QStringLiteral("%1 & %2").arg(text("08_05"), text("08_08")));
    setContentSize(QSize(540, 576));
    TableSection version;
    version.rows << row(QStringLiteral("%1 %2").arg(text("04_01"), QStringLiteral("for Desktop")), versionText(), false);
    TableSection links;
    links.rows << row(text("08_07"), {}, true) << linkRow(text("104_02"), socialLink().has_value())
               << row(text("08_03"), {}, true) << linkRow(text("08_09"), !websiteLink().isEmpty())
               << row(text("116_04"), {}, true)
               << row(QStringLiteral("Open Source Licenses"), {}, true);
    links.footer = values_.copyright;
    table_->setSections({version, links});
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.section, i.row); });
}

void AboutDlg::tapRow(int section, int row)
{
    // Section 0 holds just the version row, which has nothing to answer.
    if (section != 1)
        return;
    auto answer = [this](int code) {
        if (respond_)
            respond_(code, 0);
    };
    // The codes are not the row numbers: row 2 answers 5 and row 5 answers 3.
    switch (row) {
    case 0: answer(1); break;
    case 1:
        // The address is asked for again here, so a tap does nothing if none can be opened by now.
        if (const auto url = socialLink())
            open(*url);
        break;
    case 2: answer(5); break;
    case 3:
        if (const QUrl url = websiteLink(); !url.isEmpty())
            open(url);
        break;
    case 4: answer(4); break;
    case 5: answer(3); break;
    default: break;
    }
}

std::optional<QUrl> AboutDlg::socialLink() const
{
    return AboutLinks::socialAddress(values_, OptionHooksUse::canOpenUrl);
}

QUrl AboutDlg::websiteLink() const
{
    const QStringList langs = QLocale().uiLanguages();
    // An empty language list passes an empty string on, which websiteAddress turns into "en".
    return AboutLinks::websiteAddress(values_, langs.isEmpty() ? QString() : langs.first());
}

void AboutDlg::open(const QUrl& url)
{
    // The desktop may have nothing that handles the address: say so rather
    // than leave the tap unanswered.
    if (!OptionHooksUse::openUrl(url))
        showMessage(this, QString(), LocalizedString(QStringLiteral("about_open_failed")).arg(url.toDisplayString()),
                    text("about_ok"));
}

void AboutDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}
