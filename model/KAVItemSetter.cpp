/*
 * Stores and reads one field of a content item through a table of rows, each pairing a property
 * name with an accessor and a form. The constructor indexes the rows by name, and get and set look
 * a row up. set then applies the form: it ignores read-only fields, values the row does not accept
 * and, when asked, equal values; it refuses text holding a separator; and it sends fit-guarded
 * rows to fitGuarded, which undoes a change the area cannot hold. The refresh, clamp and signal
 * steps are optional callbacks, skipped when unset.
 */
#include "model/KAVItemSetter.h"

#include "model/KAVInfo.h"

KAVItemSetter::KAVItemSetter(QVector<Row> rows, Steps steps)
    : m_rows(std::move(rows)), m_steps(std::move(steps))
{
    // When two rows share a property name, the later row's index replaces the earlier one, so
    // lookups find the last of them.
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).property, i);
}

const KAVItemSetter::Row *KAVItemSetter::row(const QByteArray &property) const
{
    // -1 stands for an unknown property, which get answers with an invalid QVariant and set with
    // Ignored.
    const int i = m_index.value(property, -1);
    return i >= 0 ? &m_rows.at(i) : nullptr;
}

QVariant KAVItemSetter::get(const QByteArray &property, const KAVInfo *item) const
{
    const Row *r = row(property);
    if (!r)
        return QVariant();
    // Without an item the row's fixed noItem value is given and the accessor is not called.
    return item ? r->access.get(item) : r->noItem;
}

bool KAVItemSetter::refusedText(const QVariant &value)
{
    // Only string values are checked; any other type is never refused here.
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    // Stripping the separators changes the text only when it held one.
    return KAVInfo::withoutSeparators(text) != text;
}

void KAVItemSetter::call(const std::function<void()> &step) const
{
    if (step)
        step();
}

void KAVItemSetter::notify(const Row &row) const
{
    if (m_steps.notify)
        m_steps.notify(row.property);
}

KAVItemSetter::Outcome KAVItemSetter::set(const QByteArray &property, KAVInfo *item,
                                          const QVariant &value) const
{
    const Row *r = row(property);
    return r ? set(*r, item, value) : Outcome::Ignored;
}

KAVItemSetter::Outcome KAVItemSetter::set(const Row &row, KAVInfo *item, const QVariant &value) const
{
    const Form &form = row.form;
    if (!row.access.set)
        return Outcome::Ignored; // a read-only field
    if (row.access.accepts && !row.access.accepts(value))
        return Outcome::Ignored;
    // Rows that need an item, and fit-guarded rows, stop here without any signal; plain rows still
    // run their signal and refresh in the form's order, yet report Ignored since nothing was
    // stored.
    if (!item) {
        // Plain forms announce and refresh even without an item to store into.
        if (form.needsItem || form.fit)
            return Outcome::Ignored;
        if (form.signal && !form.signalLast)
            notify(row);
        if (form.refresh)
            call(m_steps.refresh);
        if (form.signal && form.signalLast)
            notify(row);
        return Outcome::Ignored;
    }
    // The new value is converted to the stored value's type before comparing, so a string "5"
    // equals a stored int 5; when the conversion fails the store goes ahead.
    if (form.ifChanged) {
        const QVariant current = row.access.get(item);
        QVariant wanted = value;
        if (wanted.convert(current.userType()) && wanted == current)
            return Outcome::Ignored;
    }
    // A separator would split the item's text form: the field keeps its value and the
    // panel is told to show it again.
    if (refusedText(value)) {
        notify(row);
        return Outcome::Refused;
    }

    // ClockAreas guards only when inClockArea is set and answers true; a fit-guarded form whose
    // case does not match falls through to the plain store below.
    if (form.fit) {
        const bool guard = form.when == GuardWhen::Always
                           || (form.when == GuardWhen::ClockAreas && m_steps.inClockArea
                               && m_steps.inClockArea())
                           || (form.when == GuardWhen::DateItems && item->type() == KAVInfo::Date);
        if (guard)
            return fitGuarded(row, item, value);
    }

    // The old value is read only for rows without their own signal, for announceChange to compare;
    // otherwise it stays empty and is never used.
    const QVariant before = form.signal || !row.access.get ? QVariant() : row.access.get(item);
    if (!row.access.set(item, value)) {
        // The setter stored nothing, so the change signal makes bound panels show the kept value
        // again.
        notify(row);
        return Outcome::Refused;
    }
    if (form.signal && !form.signalLast)
        notify(row);
    if (form.refresh)
        call(m_steps.refresh);
    if (form.signal && form.signalLast)
        notify(row);
    // Runs after the refresh and any signal, so a row without its own signal announces last.
    announceChange(row, item, before);
    return Outcome::Stored;
}

// Compares the value after the store with the one read before it; an unchanged value sends
// nothing.
void KAVItemSetter::announceChange(const Row &row, KAVInfo *item, const QVariant &before) const
{
    // a row without its own signal still says that its value changed: a list bound to it
    // shows the item's value, not a pick it no longer holds
    if (!row.form.signal && row.access.get && row.access.get(item) != before)
        notify(row);
}

KAVItemSetter::Outcome KAVItemSetter::fitGuarded(const Row &row, KAVInfo *item,
                                                 const QVariant &value) const
{
    const Form &form = row.form;
    const Accessor &a = row.access;
    // Saves what an undo needs before storing: the whole text form, else keep, else get.
    const QVariant kept = form.wholeItem ? QVariant(item->paraString(false))
                                         : (a.keep ? a.keep(item) : a.get(item));
    const QVariant before = form.signal || !a.get ? QVariant() : a.get(item);
    if (!a.set(item, value)) {
        notify(row);
        return Outcome::Refused;
    }
    // An unset fit step counts as not fitting, so every such guarded change is undone.
    if (!(m_steps.fit && m_steps.fit())) {
        // The restore uses the same source the kept value came from: whole text form, putBack, or
        // the setter itself.
        if (form.wholeItem)
            item->setParaString(kept.toString(), false);
        else if (a.putBack)
            a.putBack(item, kept);
        else
            a.set(item, kept);
        call(m_steps.outOfArea);
        call(form.reannounce == Reannounce::Area ? m_steps.reannounceArea : m_steps.reannounceItem);
        return Outcome::Undone;
    }
    // timerOrder signals and refreshes before clamping and announcing the minimum size; the other
    // order clamps and announces the minimum size first.
    if (form.timerOrder) {
        if (form.signal)
            notify(row);
        if (form.refresh)
            call(m_steps.refresh);
        call(m_steps.clamp);
        call(m_steps.minimumChanged);
    } else {
        call(m_steps.clamp);
        call(m_steps.minimumChanged);
        if (form.signal)
            notify(row);
        if (form.refresh)
            call(m_steps.refresh);
    }
    announceChange(row, item, before);
    return Outcome::Stored;
}
