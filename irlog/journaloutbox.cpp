/*
 * Backs MqttOutbox with the session journal. Each call fills an OutboxMessage or OutboxQuery
 * tagged with this outbox's target and hands it to the journal. Reads answer later through a
 * callback that convert() wraps, turning journal rows back into MqttOutbox messages for the
 * original reply.
 */
#include "journaloutbox.h"

#include "journal.h"

namespace {

Journal::OutboxReply convert(MqttOutbox::Reply reply)
{
    // The reply is moved into the lambda; each row's id, run, sequence and payload are copied into
    // a message, and the target is left out.
    return [reply](bool ok, const QVector<OutboxMessage> &rows) {
        QVector<MqttOutbox::Message> messages;
        messages.reserve(rows.size());
        for (const OutboxMessage &row : rows)
            messages.append({row.id, row.run, row.sequence, row.payload});
        reply(ok, messages);
    };
}

} // namespace

JournalOutbox::JournalOutbox(Journal *journal, QString target)
    : m_journal(journal), m_target(std::move(target))
{}

void JournalOutbox::keep(const QString &run, qint64 sequence, const QByteArray &payload)
{
    OutboxMessage message;
    message.target = m_target;
    message.run = run;
    message.sequence = sequence;
    message.payload = payload;
    m_journal->keep(std::move(message));
}

void JournalOutbox::acknowledged(const QString &run, qint64 sequence)
{
    // The acknowledgement names only the run and sequence, not the target.
    m_journal->acknowledge(run, sequence);
}

void JournalOutbox::readEarlier(const QString &run, qint64 afterId, int limit, QObject *context,
                                Reply reply)
{
    OutboxQuery query;
    // An Earlier query selects at most `limit` rows by id after afterId.
    query.kind = OutboxQuery::Earlier;
    query.target = m_target;
    query.run = run;
    query.after = afterId;
    query.limit = limit;
    m_journal->readOutbox(query, context, convert(std::move(reply)));
}

void JournalOutbox::readSpilled(const QString &run, qint64 from, qint64 to, int limit,
                                QObject *context, Reply reply)
{
    OutboxQuery query;
    // A Spilled query selects by the sequence range from..to instead of by row id.
    query.kind = OutboxQuery::Spilled;
    query.target = m_target;
    query.run = run;
    query.from = from;
    query.to = to;
    query.limit = limit;
    m_journal->readOutbox(query, context, convert(std::move(reply)));
}
