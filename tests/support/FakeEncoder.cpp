#include "FakeEncoder.h"

#include "Error.h"
#include "session/SessionFile.h"

#include <new>

namespace tapemill::test {

namespace {

QString unescaped(QString value)
{
    // &amp; is replaced last so an escaped entity such as &amp;lt; becomes &lt; and not <.
    return value.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

EncoderTally EncoderScript::wholeConversion()
{
    EncoderTally tally;
    tally.picturesDecoded = 150;
    tally.picturesWritten = 150;
    tally.decodedSeconds = 5;
    tally.writtenSeconds = 5;
    tally.soundDecodedSeconds = 5;
    tally.soundWrittenSeconds = 5;
    tally.readToEnd = true;
    return tally;
}

FakeEncoder::FakeEncoder(const Files& files, EncoderScript& script, QStringList& calls)
    : m_files(files), m_script(script), m_calls(calls)
{
}

FakeEncoder::~FakeEncoder()
{
    m_calls.append(QStringLiteral("Release"));
}

void FakeEncoder::Load(const QString& sessionPath)
{
    m_calls.append(QStringLiteral("Load ") + sessionPath);
    // A failed Load keeps the input and output from any earlier Load.
    if (m_script.failLoad)
        throw Error(QStringLiteral("the session cannot be used"));
    const QString session = ReadSessionText(m_files, sessionPath);
    m_inputSource = unescaped(GetAttributeValue(session, QStringLiteral("InputSource")));
    m_localFileName = unescaped(GetAttributeValue(session, QStringLiteral("LocalFileName")));
}

void FakeEncoder::Start()
{
    m_calls.append(QStringLiteral("Start"));
    if (m_script.failStart)
        throw UnreadableInput(QStringLiteral("the input cannot be read"));
    m_started = true;
}

void FakeEncoder::stop()
{
    m_calls.append(QStringLiteral("stop"));
    m_stopped = !m_script.ignoreStop;
}

void FakeEncoder::Reset()
{
    m_calls.append(QStringLiteral("Reset"));
    m_started = m_stopped = false;
    m_polls = 0;
}

int FakeEncoder::ArchiveState(int)
{
    // A stopped or unstarted encoder answers stopped before the failure checks, so it never
    // throws.
    if (!m_started || m_stopped)
        return kStopped;
    // m_polls does not move here, so with failAfterPolls 2 the third read throws, after two
    // running answers, and every later read throws too.
    if (m_polls == m_script.failAfterPolls)
        throw UnreadableInput(QStringLiteral("the recording cannot be decoded"));
    if (m_polls == m_script.ioErrorAfterPolls)
        throw Error(QStringLiteral("Input/output error"));
    // With runningPolls 3 the answers are running three times, then stopped; the first stopped
    // answer, at m_polls 3, calls onFinished, and later reads no longer match as m_polls has moved
    // past.
    if (m_polls >= m_script.runningPolls) {
        if (m_polls++ == m_script.runningPolls && m_script.onFinished)
            m_script.onFinished(m_localFileName);
        return kStopped;
    }
    ++m_polls;
    if (m_script.onPoll)
        m_script.onPoll(m_polls);
    return kRunning;
}

EncoderProgress FakeEncoder::Progress() const
{
    // Each poll while running moves the input on by a second.
    EncoderProgress progress = m_script.progress;
    // With a scripted position of 10 and three polls, Progress gives 13, capped at durationSeconds
    // when that is positive.
    if (!m_script.stall)
        progress.positionSeconds += m_polls;
    if (progress.durationSeconds > 0) // never past the input's end
        progress.positionSeconds = std::min(progress.positionSeconds, progress.durationSeconds);
    return progress;
}

std::unique_ptr<Encoder> FakeEncoderFactory::CreateObject(const QString& progId)
{
    calls.append(QStringLiteral("Create ") + progId);
    if (script.outOfMemory)
        throw std::bad_alloc();
    // outOfMemory is checked first, so it wins over refuseCreation; any prog id other than the one
    // expected fails.
    if (script.refuseCreation || progId != QLatin1String("WMEncEng.WMEncoder"))
        throw Error(QStringLiteral("cannot create %1").arg(progId));
    return std::make_unique<FakeEncoder>(m_files, script, calls);
}

} // namespace tapemill::test
