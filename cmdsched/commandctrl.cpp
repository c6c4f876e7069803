/*
 * Owns a CommandPump and the QThread it runs on, and forwards nearly every call to the pump. Both
 * objects are created without a parent, so the pump can be moved to the worker thread and the
 * destructor must delete them. After the move, startRun() reaches doRun() on the worker as a
 * queued call, and the pump's signals reach the controller's thread the same way.
 */
#include "commandctrl.h"

#include "commandpump.h"
#include "schedlogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>

CommandCtrl::CommandCtrl(QObject *parent)
    : QObject(parent), m_thread(new QThread(nullptr)), m_pump(new CommandPump(10, nullptr))
{
    m_thread->setObjectName(QStringLiteral("CommandPump"));
    connect(this, &CommandCtrl::startRun, m_pump, &CommandPump::doRun);
    connect(m_pump, &CommandPump::nextCommand, this, &CommandCtrl::nextCommand);
    connect(m_pump, &CommandPump::started, this, &CommandCtrl::started);
    connect(m_pump, &CommandPump::stoped, this, &CommandCtrl::stoped);
    connect(m_pump, &CommandPump::communicationTimeout, this, &CommandCtrl::communicationTimeout);
    m_pump->moveToThread(m_thread);
}

// The pump is stopped and the thread joined before anything is deleted, so doRun() is never left
// running on a freed pump.
CommandCtrl::~CommandCtrl()
{
    if (m_pump->isRunning())
        stop();
    if (m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_pump;
    delete m_thread;
}

bool CommandCtrl::start()
{
    // pump->start() sets Idle and the running flag before the thread exists, so a stop() right
    // after start() is already seen when doRun() begins.
    if (m_pump->isRunning() || !m_pump->start())
        return false;
    m_thread->start(QThread::InheritPriority);
    emit startRun();
    return true;
}

void CommandCtrl::stop()
{
    if (!m_pump->isRunning())
        return;
    m_pump->stop();
    m_thread->quit();
    // quit() cannot end the thread while doRun() loops; wait() returns only once the loop has seen
    // Stop and returned, which may take one interval sleep.
    m_thread->wait();
    // A stop that came before the worker picked up its start request leaves
    // that request queued; drop it so a later start() runs one loop, not two.
    QCoreApplication::removePostedEvents(m_pump, QEvent::MetaCall);
}

void CommandCtrl::add(QSharedPointer<Command> command, Pump::PoolMode mode)
{
    // A null command would stay at the head of the once pool and block every later command.
    if (command.isNull()) {
        qCWarning(irmSched) << "CommandCtrl::add"
                            << "null command refused";
        return;
    }
    m_pump->add(command, mode);
}

void CommandCtrl::reset()
{
    m_pump->reset();
}

void CommandCtrl::response(Pump::ResponseResult result)
{
    m_pump->response(result);
}

bool CommandCtrl::responseTo(const QSharedPointer<Command> &command, Pump::ResponseResult result)
{
    return m_pump->responseTo(command, result);
}

int CommandCtrl::interval() const
{
    return m_pump->interval();
}

void CommandCtrl::setInterval(int interval)
{
    m_pump->setInterval(interval);
}

void CommandCtrl::setResetNext(bool resetNext)
{
    m_pump->setResetNext(resetNext);
}

Pump::ResponseResult CommandCtrl::result() const
{
    return m_pump->result();
}

void CommandCtrl::setResult(const Pump::ResponseResult &result)
{
    m_pump->setResult(result);
}

bool CommandCtrl::pause() const
{
    return m_pump->pause();
}

void CommandCtrl::setPause(bool pause)
{
    m_pump->setPause(pause);
}

int CommandCtrl::getRetryNum() const
{
    return m_pump->getRetryNum();
}

void CommandCtrl::setRetryNum(int retryNum)
{
    m_pump->setRetryNum(retryNum);
}
