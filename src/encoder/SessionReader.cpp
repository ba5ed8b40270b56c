/*
 * Turns the bytes of a session file into an EncodingProfile. The bytes are checked for the
 * UTF-16LE mark and decoded, bare ampersands are escaped, and a QXmlStreamReader walks the
 * elements. ProfileBuilder fills the profile from each start element's attributes through
 * Attributes, which checks presence and ranges, and counts how often each part appeared. finish
 * then requires each part exactly once. Every problem throws Error with the "session file:"
 * prefix.
 */
#include "SessionReader.h"

#include "Error.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <numeric>

namespace tapemill {

namespace {

struct Limits {
    double min;
    double max;
};

QString errorText(const QString& what)
{
    return QStringLiteral("session file: ") + what;
}

QString decodeUtf16le(const QByteArray& fileBytes)
{
    // An odd byte count cannot be whole UTF-16 code units, and the first two bytes must be the
    // mark FF FE.
    if (fileBytes.size() < 2 || static_cast<unsigned char>(fileBytes[0]) != 0xFF
        || static_cast<unsigned char>(fileBytes[1]) != 0xFE || fileBytes.size() % 2 != 0)
        throw Error(errorText(QStringLiteral("not UTF-16LE text with the mark FF FE")));
    // The mark is skipped and the rest is read as size/2 - 1 code units: 10 bytes give 4
    // characters.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(fileBytes.constData() + 2),
                              (fileBytes.size() - 2) / 2);
}

// Reads the attributes of one element, failing for a missing or bad number.
class Attributes {
public:
    Attributes(const QXmlStreamAttributes& attributes, QStringView element)
        : m_attributes(attributes), m_element(element.toString())
    {
    }

    QString text(const QString& name) const
    {
        if (!m_attributes.hasAttribute(name))
            throw Error(errorText(QStringLiteral("%1 has no %2").arg(m_element, name)));
        // Values are trimmed, so " 320 " still reads as a number.
        return m_attributes.value(name).toString().trimmed();
    }

    double number(const QString& name, Limits limits) const
    {
        bool ok = false;
        const double value = text(name).toDouble(&ok);
        // NaN and infinities are rejected even when they parse, as is anything outside the limits.
        if (!ok || !std::isfinite(value) || value < limits.min || value > limits.max)
            throw Error(errorText(QStringLiteral("bad %1 of %2").arg(name, m_element)));
        return value;
    }

    std::int64_t integer(const QString& name, Limits limits) const
    {
        bool ok = false;
        const qlonglong value = text(name).toLongLong(&ok);
        // A value that is no integer, such as "64000.5", fails toLongLong and is rejected.
        if (!ok || value < limits.min || value > limits.max)
            throw Error(errorText(QStringLiteral("bad %1 of %2").arg(name, m_element)));
        return value;
    }

    // Frames per second as a fraction: "30000/1001", or a decimal such as
    // "29.97", which stands for the NTSC rate 30000/1001 it rounds.
    std::pair<int, int> frameRate(const QString& name) const
    {
        const QString value = text(name);
        const qsizetype slash = value.indexOf(u'/');
        if (slash >= 0) {
            bool numOk = false;
            bool denOk = false;
            const int num = value.left(slash).toInt(&numOk);
            const int den = value.mid(slash + 1).toInt(&denOk);
            // num > 120 * den caps the rate at 120 per second: 30000/1001 passes, since 30000 <=
            // 120120.
            if (!numOk || !denOk || num <= 0 || den <= 0 || num > 120 * den)
                throw Error(errorText(QStringLiteral("bad %1 of %2").arg(name, m_element)));
            // Fractions are reduced, so 60/2 becomes 30/1.
            return reduced(num, den);
        }
        const double fps = number(name, {1, 120});
        // For 29.97, ntscBase = round(29.99997) = 30. 29.97 is 0.03 from 30 but within 0.005 of
        // 30000/1001 = 29.97003, so the rate is 30000/1001.
        const double ntscBase = std::round(fps * 1.001);
        if (std::abs(fps - ntscBase) > 0.005 && std::abs(fps - ntscBase * 1000 / 1001) < 0.005)
            return {static_cast<int>(ntscBase * 1000), 1001};
        // Other decimals keep three places: 25 becomes 25000/1000 and reduces to 25/1, while 12.5
        // becomes 25/2.
        return reduced(static_cast<int>(std::lround(fps * 1000)), 1000);
    }

private:
    static std::pair<int, int> reduced(int num, int den)
    {
        const int divisor = std::gcd(num, den);
        return {num / divisor, den / divisor};
    }

    const QXmlStreamAttributes& m_attributes;
    QString m_element;
};

VideoCodec videoCodecOf(const QString& fourcc)
{
    const QString code = fourcc.toUpper();
    if (code == QLatin1String("WMV1"))
        return VideoCodec::Wmv1;
    // FFmpeg has no encoder for WMV3 (Windows Media Video 9) or VC-1: the
    // nearest version it can write is WMV2.
    if (code == QLatin1String("WMV2") || code == QLatin1String("WMV3") || code == QLatin1String("WVC1")
        || code == QLatin1String("WMVA"))
        return VideoCodec::Wmv2;
    throw Error(errorText(QStringLiteral("unsupported video codec ") + fourcc));
}

// Collects the profile while the reader walks the document.
class ProfileBuilder {
public:
    void element(QStringView name, const QXmlStreamAttributes& xml)
    {
        // Every start element is searched for the two path attributes, whatever its name.
        const Attributes attributes(xml, name);
        takePath(xml, QStringLiteral("InputSource"), m_profile.inputSource, m_inputSources);
        takePath(xml, QStringLiteral("LocalFileName"), m_profile.localFileName, m_localFileNames);
        if (name == QLatin1String("AudioStream")) {
            // A second AudioStream overwrites the bit rate but raises the count, which finish then
            // rejects.
            m_profile.audio.bitRate = attributes.integer(QStringLiteral("bitrate"), {1000, 1e6});
            ++m_audioStreams;
        } else if (name == QLatin1String("VideoStream")) {
            m_profile.video.bitRate = attributes.integer(QStringLiteral("bitrate"), {1000, 1e8});
            ++m_videoStreams;
        } else if (name == QLatin1String("waveformatex"))
            audioFormat(attributes);
        else if (name == QLatin1String("videoformat"))
            videoFormat(attributes);
    }

    EncodingProfile finish() const
    {
        // A count above one means the attribute sat on several elements; this is refused rather
        // than keeping the last value.
        if (m_inputSources != 1 || m_localFileNames != 1)
            throw Error(errorText(QStringLiteral("InputSource and LocalFileName must occur once each")));
        if (m_profile.inputSource.isEmpty() || m_profile.localFileName.isEmpty())
            throw Error(errorText(QStringLiteral("no input or no output")));
        if (m_audioStreams != 1 || m_videoStreams != 1 || m_audioFormats != 1 || m_videoFormats != 1)
            throw Error(errorText(QStringLiteral("needs one audio and one video stream with their formats")));
        return m_profile;
    }

private:
    static void takePath(const QXmlStreamAttributes& xml, const QString& name, QString& path, int& count)
    {
        if (!xml.hasAttribute(name))
            return;
        path = xml.value(name).toString();
        ++count;
    }

    void audioFormat(const Attributes& attributes)
    {
        AudioProfile& audio = m_profile.audio;
        audio.formatTag = static_cast<int>(attributes.integer(QStringLiteral("wFormatTag"), {0, 65535}));
        if (audio.formatTag != kWaveFormatMp3 && audio.formatTag != kWaveFormatWma2)
            throw Error(errorText(QStringLiteral("unsupported audio format %1").arg(audio.formatTag)));
        audio.channels = static_cast<int>(attributes.integer(QStringLiteral("nChannels"), {1, 2}));
        audio.sampleRate = static_cast<int>(attributes.integer(QStringLiteral("nSamplesPerSec"), {8000, 48000}));
        ++m_audioFormats;
    }

    void videoFormat(const Attributes& attributes)
    {
        VideoProfile& video = m_profile.video;
        // The codec is read first, so an unsupported fourcc fails before width and height are
        // checked.
        video.codec = videoCodecOf(attributes.text(QStringLiteral("fourcc")));
        video.width = static_cast<int>(attributes.integer(QStringLiteral("width"), {16, 4096}));
        video.height = static_cast<int>(attributes.integer(QStringLiteral("height"), {16, 4096}));
        if (video.width % 2 != 0 || video.height % 2 != 0)
            throw Error(errorText(QStringLiteral("width and height must be even")));
        std::tie(video.frameRateNum, video.frameRateDen) = attributes.frameRate(QStringLiteral("framerate"));
        const double seconds = attributes.number(QStringLiteral("keyframeinterval"), {0.001, 60});
        // The interval in seconds becomes a count of pictures: 8 s at 30000/1001 gives
        // lround(239.76) = 240. The count is at least 1, so 0.001 s at 25 per second gives 1.
        video.keyFrameInterval = std::max(
            1, static_cast<int>(std::lround(seconds * video.frameRateNum / video.frameRateDen)));
        ++m_videoFormats;
    }

    EncodingProfile m_profile;
    // These count how often each part was seen; finish checks each count.
    int m_inputSources = 0;
    int m_localFileNames = 0;
    int m_audioStreams = 0;
    int m_videoStreams = 0;
    int m_audioFormats = 0;
    int m_videoFormats = 0;
};

} // namespace

QString escapeBareAmpersands(const QString& xml)
{
    // Matches an & that is not followed by a name, a decimal reference or a hex reference closed
    // by a semicolon. "A&B" becomes "A&amp;B", while "&amp;" and "&#38;" stay as they are.
    const QRegularExpression bareAmpersand(
        QStringLiteral("&(?!(?:[A-Za-z_:][A-Za-z0-9_:.-]*|#[0-9]+|#x[0-9A-Fa-f]+);)"));
    QString escaped = xml;
    // replace works in place, hence the copy of the const input.
    return escaped.replace(bareAmpersand, QStringLiteral("&amp;"));
}

EncodingProfile readEncodingProfile(const QByteArray& fileBytes)
{
    QXmlStreamReader reader(escapeBareAmpersands(decodeUtf16le(fileBytes)));
    ProfileBuilder builder;
    // The loop stops at the first parse error, so a malformed document throws before finish sees a
    // partial profile.
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError()) {
        if (reader.isStartElement())
            builder.element(reader.name(), reader.attributes());
    }
    if (reader.hasError())
        throw Error(errorText(reader.errorString()));
    return builder.finish();
}

} // namespace tapemill
