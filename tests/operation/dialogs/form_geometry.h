#pragma once
// What a form shows of its controls: none covers another, none reaches past its parent's edge, every
// text shows whole.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

// Each visible control on one of the parents (the form itself and its group boxes) that overlaps a
// sibling or leaves its parent, one line each; empty when the form is sound.
inline std::string coveredControls(const QWidget* form, std::initializer_list<const QWidget*> parents) {
    std::string out;
    auto name = [](const QWidget* w) { return w->objectName().toStdString(); };
    auto rectText = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height()) + ")";
    };
    for (const QWidget* parent : parents) {
        std::vector<const QWidget*> shown;
        for (const QObject* o : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (w && !w->isWindow() && w->isVisibleTo(form)) shown.push_back(w);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRect a = shown[i]->geometry();
            if (!parent->rect().contains(a))
                out += name(shown[i]) + rectText(a) + " leaves " + name(parent) + rectText(parent->rect()) + "\n";
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (a.intersects(shown[j]->geometry()))
                    out += name(shown[i]) + rectText(a) + " overlaps " + name(shown[j]) + rectText(shown[j]->geometry()) + "\n";
        }
    }
    return out;
}

// The label's text fits it whole: on one line, or on the lines it wraps to.
inline bool labelTextFits(const QLabel* label) {
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 10000), flags, label->text());
    return needed.width() <= label->width() && needed.height() <= label->height();
}

// Each text of the form that does not show whole, one line each, empty when all do: a label's, button's
// or check box's text wider than the room its control gives it (or, when it wraps, taller), a table
// header's text wider than its column (drawn bold when its column is current), and a text that a
// visible sibling drawn on top of it covers. Only controls that show with the form count (the hidden
// ones get their texts when the program shows them); a control the program places only when it shows
// the form covers nothing before, and one it never sized gets its text's size when it shows. Controls
// that a layout places get the room their texts need from the layout.
inline std::string cutTexts(const QWidget* form) {
    std::string out;
    auto name = [](const QWidget* w) { return w->objectName().toStdString(); };
    auto lineWidth = [](const QFontMetrics& fm, const QString& text) {
        int widest = 0;
        for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
        return widest;
    };
    // Where the control draws its text (in its parent's coordinates) and the width it needs.
    auto check = [&](const QWidget* w, const QString& text, QRect room, int alignment) {
        if (text.isEmpty()) return;
        const QFontMetrics fm(w->font());
        const int needed = lineWidth(fm, text);
        if (!w->testAttribute(Qt::WA_Resized)) room.setSize(w->sizeHint().expandedTo(QSize(needed, fm.height())));
        if (needed > room.width())
            out += name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) + " of " +
                   std::to_string(room.width()) + "\n";
        auto placed = [](const QWidget* c) { return c->testAttribute(Qt::WA_Moved) || c->testAttribute(Qt::WA_Resized); };
        if (!w->parentWidget() || !placed(w)) return;
        QRect drawn = QStyle::alignedRect(w->layoutDirection(), Qt::Alignment(alignment),
                                          QSize(std::min(needed, room.width()), std::min(fm.height(), room.height())),
                                          room)
                          .translated(w->pos());
        bool above = false;
        for (const QObject* o : w->parentWidget()->children()) {
            if (o == w) {
                above = true;
                continue;
            }
            const auto* sibling = qobject_cast<const QWidget*>(o);
            if (above && sibling && !sibling->isWindow() && sibling->isVisibleTo(form) && placed(sibling) &&
                sibling->geometry().intersects(drawn))
                out += name(w) + " \"" + text.toStdString() + "\" is covered by " + name(sibling) + "\n";
        }
    };
    for (const QWidget* w : form->findChildren<const QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(form) || (w->parentWidget() && w->parentWidget()->layout())) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
            if (label->wordWrap()) {
                if (!labelTextFits(label))
                    out += name(label) + " \"" + label->text().toStdString() + "\" does not fit its lines\n";
                continue;
            }
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            check(label, label->text(), room, static_cast<int>(label->alignment()));
        } else if (const auto* box = qobject_cast<const QAbstractButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const bool checkable = qobject_cast<const QCheckBox*>(box) || qobject_cast<const QRadioButton*>(box);
            const QStyle::SubElement contents =
                qobject_cast<const QCheckBox*>(box)      ? QStyle::SE_CheckBoxContents
                : qobject_cast<const QRadioButton*>(box) ? QStyle::SE_RadioButtonContents
                                                         : QStyle::SE_PushButtonContents;
            if (!checkable && !qobject_cast<const QPushButton*>(box)) continue;
            QString text = box->text();
            text.remove('&');
            check(box, text, box->style()->subElementRect(contents, &option, box),
                  checkable ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || header->isHidden()) continue;
            QFont font = header->font();
            font.setBold(header->highlightSections());
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QAbstractItemModel* model = header->model();
            for (int c = 0; model && c < model->columnCount(); ++c) {
                if (header->isSectionHidden(c)) continue;
                const QString text = model->headerData(c, Qt::Horizontal).toString();
                const int needed = QFontMetrics(font).horizontalAdvance(text) + margins;
                if (needed > header->sectionSize(c))
                    out += name(header->parentWidget()) + " column " + std::to_string(c) + " \"" +
                           text.toStdString() + "\" needs " + std::to_string(needed) + " of " +
                           std::to_string(header->sectionSize(c)) + "\n";
            }
        }
    }
    return out;
}
