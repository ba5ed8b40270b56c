/*
 * Holds the program's user-visible texts in two tables keyed by message number, one English and
 * one Japanese, and picks between them by an edition fixed at build time. GetRcString looks an id
 * up in the build's table, GetRcStringFor does so for any edition, and GetRcText then fills %1 to
 * %3 from a list of values through ReplacePlaceholders. Each table is built once, on its first
 * lookup, and shared by every later call; nothing changes it afterwards, so lookups only read. An
 * unknown edition or id yields an empty string rather than an error.
 */
#include "Catalogue.h"

#include <algorithm>
#include <map>

namespace tapemill {

namespace {

// The texts are kept letter for letter, typing errors and doubled blanks included.
const std::map<int, QString>& englishTable()
{
    // std::map orders entries by key, so the 1200 entries listed after 2005 are found like any
    // other, and a duplicated key in this list would keep only its first text. %1, %2 and %3 mark
    // where GetRcText puts values, a % not followed by one of those digits is shown as it is, and
    // \r\n breaks a line: 206 with 40 and E: shows Tranferring 40% -> E:.
    static const std::map<int, QString> table = {
        {0, QStringLiteral("Tapemill 1.01")},
        {1, QStringLiteral("Tapemill 1.01(Settings)")},
        {2, QStringLiteral("Target Folder")},
        {3, QStringLiteral("...")},
        {4, QStringLiteral("File extension of target movie files")},
        {5, QStringLiteral("Path of Encode Session File(WME) (Choose from atatched wme files.)")},
        {6, QStringLiteral("...")},
        {7, QStringLiteral("Specify the target folder.")},
        {8, QStringLiteral("OK")},
        {9, QStringLiteral("Transfer the generated file into the drive recognized as a removal disk automatically.")},
        {10, QStringLiteral("Refresh drive information.")},
        {11, QStringLiteral("")},
        {12, QStringLiteral("Exit the program.")},
        {13, QStringLiteral("Do you really want to exit the program?")},
        {14, QStringLiteral("Mode")},
        {15, QStringLiteral("Run always.")},
        {16, QStringLiteral("Run once at the scheduled time.")},
        {17, QStringLiteral("(available when re-run )")},
        {18, QStringLiteral("Delete the original file after encoding(not recommended).")},
        {19, QStringLiteral("Transfer the generated file into the disignated folder on a local drive.")},
        {20, QStringLiteral("Video: %1 bps Audio %2 bps  Estimated size (per hour) approx. %3 MB")},
        {40, QStringLiteral("(Click to download WME files other than attatched.)")},
        {41, QStringLiteral("Yellow fields must be filled in.")},
        {42, QStringLiteral("Followings are options. Fill them if you prefer.")},
        {90, QStringLiteral("Windows Media Encoder Session file (*.wme)")},
        {100, QStringLiteral("File")},
        {101, QStringLiteral("Status")},
        {102, QStringLiteral("Settings(Not available when running.)")},
        {103, QStringLiteral("Failed to start Windows Media Encoder.")},
        {106, QStringLiteral("Exit")},
        {107, QStringLiteral("Stand-by Power 2min after conversion.")},
        {109, QStringLiteral("Bug report")},
        {113, QStringLiteral("Website")},
        {114, QStringLiteral("Running")},
        {115, QStringLiteral("Stop")},
        {116, QStringLiteral("Start")},
        {117, QStringLiteral("Stopped")},
        {118, QStringLiteral("Settings")},
        {119, QStringLiteral("Open the folder")},
        {201, QStringLiteral("All %2 files in %1 are already converted.")},
        {202, QStringLiteral("Wait until reconding finish of %1.")},
        {203, QStringLiteral("Converting %1 into a wmv file.")},
        {204, QStringLiteral("Detecting %1 is being recorded.\r\nConversion of %2 is canceled.\r\nRestart conversion "
                             "after recording of %1 is finished.")},
        {205, QStringLiteral("%1 seconds to stand-by power.")},
        {206, QStringLiteral("Tranferring %1% -> %2")},
        {207, QStringLiteral("Preparing transferring to a memory card.")},
        {208, QStringLiteral("Waiting for the scheduled time (%1 : %2)")},
        {209, QStringLiteral("There's no file to convert.")},
        {210, QStringLiteral("Target folder is %1.")},
        {211, QStringLiteral("Preparing transferring to a local folder.")},
        {212, QStringLiteral("Since %1 drive doesn't have sufficient space(at leasr 500MB), the program terminates.")},
        {301, QStringLiteral("Specify the time when conversion should be begun.")},
        {302, QStringLiteral("Waiting Time : %1 h %2 min.")},
        {303, QStringLiteral("&Run")},
        {304, QStringLiteral("&Exit")},
        {305, QStringLiteral("Current time ")},
        {306, QStringLiteral("Start time ")},
        {307, QStringLiteral("Enter correct time. ")},
        {308, QStringLiteral("Run &Now ")},
        {309, QStringLiteral("Default start time (at the next time)")},
        {310, QStringLiteral("Same Time.")},
        {311, QStringLiteral("Calculated time base on waiting-time above. ")},
        {312, QStringLiteral(
                  "If you want waiting time to be 0 minutes.\r\nClick 'Run Now' insted of specifying start time.")},
        {1001, QStringLiteral("Target folder is incorrect.")},
        {1002, QStringLiteral("Drives other than local hard disk drives can not be target folder.")},
        {1003, QStringLiteral("Information concerning file extension is broken. Please specify it again.")},
        {1004, QStringLiteral(
                   "Plese fill in the text box with a file extension , when you spcify 'Other' as a file extension.")},
        {1005, QStringLiteral("Do not specify 'WMV' as a file extension. ")},
        {1006, QStringLiteral("Do not type period in the file extension field.")},
        {1007, QStringLiteral("The path of the wme file is incorrect.")},
        {1008, QStringLiteral("Choose a drive to transfer.")},
        {1009, QStringLiteral("Specify a wme file which is on a local hard disk drive.")},
        {1010, QStringLiteral("Specify a local folder into which files are transferred.")},
        {1011, QStringLiteral("Specify a local folder which is on a local hard disk drive.")},
        {1012, QStringLiteral("Specify a local folder other than the target folder.")},
        {1013, QStringLiteral("The session file %1 cannot be rewritten (%2). Choose one in a folder that Tapemill "
                              "may write, such as its own folder.")},
        {1100, QStringLiteral("Windows Media Encoder is not installed.")},
        {1101, QStringLiteral("The wme file you have specified includes the audio codec 'MPEGLayer-3'.\r\nIt is "
                              "necessary for Windows Media Encoder to add a registry entry to process that "
                              "codec.\r\nIs it ok that the program adds the registry entry?")},
        {1102, QStringLiteral(
                   "This WME file is not available ,\r\nSince the pc can not process the audio codec 'MPEGLayer-3'.")},
        {1103, QStringLiteral(
                   "The current Windows user has insufficent privilege to add a registry entry.\r\nExit Windows , and "
                   "re-logon as other Windows user which has sufficient privilege.\r\nAnd re-run the program.")},
        {1210, QStringLiteral("The settings file %1 cannot be read: %2\r\nSave it as plain UTF-8 text, or move it away "
                              "to start with new settings.")},
        {1211, QStringLiteral("it is a folder, not a file.")},
        {1212, QStringLiteral("it is UTF-16 text.")},
        {1213, QStringLiteral("it holds bytes that are not text.")},
        {1214, QStringLiteral("Show desktop notifications of what needs you.")},
        {2000, QStringLiteral("mpg")},
        {2001, QStringLiteral("mpeg")},
        {2002, QStringLiteral("avi")},
        {2003, QStringLiteral("asf")},
        {2004, QStringLiteral("wmv")},
        {2005, QStringLiteral("Other")},
        {1200, QStringLiteral("The settings could not be saved to %1.")},
        {1201, QStringLiteral("Tapemill cannot make sure that it runs only once (%1), so it does not start.")},
        {1202, QStringLiteral("%1 could not be converted (%2); it is left alone until Tapemill starts again.")},
        {1203, QStringLiteral("%1% · %2 left")},
        {1204, QStringLiteral("%1%")},
        {1205, QStringLiteral("%1 could not be converted (%2); the empty %3 marks it. Delete that file to try again.")},
        {1206, QStringLiteral("%1 cannot be converted for now: %2. Tapemill tries again by itself.")},
        {1207, QStringLiteral("Another Tapemill converts the files in %1; this one waits until it ends.")},
        {1208, QStringLiteral("%1 was converted only in part (%2); it is kept.")},
    };
    // A function-local static is built on the first call only, and C++ makes that first build
    // thread-safe, so two threads asking at once still share one table; the reference stays valid
    // until the program exits.
    return table;
}

// Holds the same message numbers as the English table, so an id found in one edition is found in
// the other.
const std::map<int, QString>& japaneseTable()
{
    // Built in the same way as the English table, on first use; 303, 304 and 308 put their
    // shortcut letter in brackets after the text, as (&R), where the English texts mark it inside
    // the word.
    static const std::map<int, QString> table = {
        {0, QStringLiteral("Tapemill 1.00c")},
        {1, QStringLiteral("Tapemill 1.00c(設定)")},
        {2, QStringLiteral("処理対象フォルダ")},
        {3, QStringLiteral("...")},
        {4, QStringLiteral("処理対象動画ファイルの拡張子")},
        {5, QStringLiteral("エンコードセッションファイル(WME)のパス (同梱のWMEファイルの中から選んでください)")},
        {6, QStringLiteral("...")},
        {7, QStringLiteral("再エンコードする動画ファイルが録画されているフォルダを指定して下さい")},
        {8, QStringLiteral("OK")},
        {9, QStringLiteral("ＰＣがリムーバブルディスクとして認識しているドライブへ変換後ファイルを自動転送する")},
        {10, QStringLiteral("ドライブ情報を最新に更新")},
        {11, QStringLiteral("")},
        {12, QStringLiteral("設定せずにプログラム終了")},
        {13, QStringLiteral("プログラムを終了してよろしいですか？")},
        {14, QStringLiteral("実行モード")},
        {15, QStringLiteral("常駐")},
        {16, QStringLiteral("タイマー(1回起動毎に処理開始時刻を指定・変換終了後にプログラム終了)")},
        {17, QStringLiteral(" 次回起動時から有効")},
        {18, QStringLiteral("変換処理終了後に変換元ファイルを削除する(非推奨)")},
        {19, QStringLiteral("ローカルディスクの任意のフォルダへ変換後ファイルを自動転送する")},
        {20, QStringLiteral("映像: %1 bps 音声 %2 bps  予想ファイルサイズ(1時間あたり) 約 %3 MB前後")},
        {40, QStringLiteral("(同梱WMEファイル以外のWMEファイルのダウンロードはここをクリック)")},
        {41, QStringLiteral("黄色い項目は必ず設定してください")},
        {42, QStringLiteral("以下はオプションです。  必要な場合だけ設定してください")},
        {90, QStringLiteral("Windows Media Encoder セッションファイル(*.wme)")},
        {100, QStringLiteral("ファイル")},
        {101, QStringLiteral("状況")},
        {102, QStringLiteral("設定(開始中は設定不可)")},
        {103, QStringLiteral("Windows Media Encoder　起動失敗")},
        {106, QStringLiteral("終了")},
        {107, QStringLiteral("変換終了2分後に電源スタンバイ")},
        {109, QStringLiteral("不具合報告／アンケート")},
        {113, QStringLiteral("ホームページ")},
        {114, QStringLiteral("開始しています")},
        {115, QStringLiteral("停止")},
        {116, QStringLiteral("開始")},
        {117, QStringLiteral("停止しています")},
        {118, QStringLiteral("設定")},
        {119, QStringLiteral("フォルダを開く")},
        {201, QStringLiteral("%1 フォルダの %2ファイルは全てWMV変換済みです")},
        {202, QStringLiteral("%1 の録画が終了するのを待っています")},
        {203, QStringLiteral("%1 を WMVファイルに変換しています")},
        {204, QStringLiteral(
                  "新規録画中ファイル %1 を 検知しました。\r\nマシン負荷を緩和する為、 %2 "
                  "の　再エンコードを中止しました。\r\n%1 の 録画終了後に、%2 の再エンコードを最初からスタートします")},
        {205, QStringLiteral("あと%1秒でスタンバイ")},
        {206, QStringLiteral("%1% 転送中-> %2")},
        {207, QStringLiteral("メモリカード転送準備")},
        {208, QStringLiteral("%1時 %2 分まで待機中")},
        {209, QStringLiteral("変換対象ファイルがありません")},
        {210, QStringLiteral("処理対象は %1 フォルダです")},
        {211, QStringLiteral("ローカルフォルダ転送準備")},
        {212, QStringLiteral("%1ドライブの空き容量が500MB未満となったので処理を終了します。")},
        {301, QStringLiteral("変換処理開始時刻を指定してください")},
        {302, QStringLiteral("待機時間: %1 時間 %2 分")},
        {303, QStringLiteral("実行(&R)")},
        {304, QStringLiteral("終了(&E)")},
        {305, QStringLiteral("現在時刻 ")},
        {306, QStringLiteral("開始時刻 ")},
        {307, QStringLiteral("時刻の指定が不正です ")},
        {308, QStringLiteral("今すぐ実行(&N) ")},
        {309, QStringLiteral("次回起動時の開始時刻の初期表示")},
        {310, QStringLiteral("今回の開始時刻")},
        {311, QStringLiteral("今回の待機時間で計算した時刻")},
        {312, QStringLiteral("待機時間0分となる時刻は指定できません。\r\n待機時間0分とする場合は、「今すぐ実行(N)"
                             "」を押してください。")},
        {1001, QStringLiteral("処理対象フォルダの指定が正しくありません")},
        {1002, QStringLiteral("処理対象フォルダには固定ハードディスクのフォルダ以外は指定できません")},
        {1003, QStringLiteral("拡張子に関する設定情報が破損しています。再度、設定しなおして下さい")},
        {1004, QStringLiteral("その他の拡張子を指定した場合は、拡張子をテキストボックスに入力して下さい")},
        {1005, QStringLiteral("拡張子には WMVは 指定できません")},
        {1006, QStringLiteral("拡張子には ピリオドを含めないでください。")},
        {1007, QStringLiteral("WMEファイルのパスが正しくありません")},
        {1008, QStringLiteral("転送先ドライブを選択してください")},
        {1009, QStringLiteral("WMEファイルは固定ハードディスク上のファイル以外は指定できません")},
        {1010, QStringLiteral("転送先ローカルフォルダを選択してください")},
        {1011, QStringLiteral("転送先ローカルフォルダは固定ハードディスク上のフォルダ以外は指定できません")},
        {1012, QStringLiteral("転送先ローカルフォルダは処理対象フォルダ以外のフォルダを指定してください")},
        {1013, QStringLiteral("セッション ファイル %1 を書き換えられません (%2)。Tapemill が書き込めるフォルダー "
                              "(Tapemill のフォルダーなど) のものを指定してください。")},
        {1100, QStringLiteral("Windows Media エンコーダーがインストールされていません")},
        {1101, QStringLiteral("Zaurus SL-C750,860 で再生可能な "
                              "WMVファイルの作成に必要な\r\n音声コーデック:\"MPEGLayer-3\" を Windows Media "
                              "エンコーダーに\r\n追加する為にレジストリを変更する必要があります。\r\n\r\nこのプログラム"
                              "がレジストリを変更してもよろしいですか?")},
        {1102, QStringLiteral("お使いのPCの Windows Media エンコーダーが\r\nZaurus SL-C750,860 で再生可能な "
                              "WMVファイルの作成に必要な\r\n音声コーデック:\"MPEGLayer-3\" "
                              "に対応した設定がされていないので\r\nこのWMEファイルは利用できません。")},
        {1103, QStringLiteral(
                   "現在、ログオンしている Windows "
                   "ユーザーには\r\nレジストリ変更権限が与えられていません。\r\n管理者権限/Administrator権限のある "
                   "Windowsユーザーでログオンし直し\r\n再度、このプログラムを実行してください")},
        {1210, QStringLiteral("設定ファイル %1 を読み込めません: %2\r\nUTF-8 "
                              "のテキストとして保存し直すか、移動して新しい設定で起動してください。")},
        {1211, QStringLiteral("ファイルではなくフォルダです。")},
        {1212, QStringLiteral("UTF-16 のテキストです。")},
        {1213, QStringLiteral("テキストではないバイトを含んでいます。")},
        {1214, QStringLiteral("対処が必要なことをデスクトップ通知で知らせる")},
        {2000, QStringLiteral("mpg")},
        {2001, QStringLiteral("mpeg")},
        {2002, QStringLiteral("avi")},
        {2003, QStringLiteral("asf")},
        {2004, QStringLiteral("wmv")},
        {2005, QStringLiteral("その他")},
        {1200, QStringLiteral("設定を %1 に保存できませんでした。")},
        {1201, QStringLiteral("二重起動を確かめられないため (%1)、起動しません。")},
        {1202, QStringLiteral("%1 を変換できませんでした (%2)。Tapemill を起動し直すまでそのままにします。")},
        {1203, QStringLiteral("%1% · 残り %2")},
        {1204, QStringLiteral("%1%")},
        {1205, QStringLiteral(
                   "%1 を変換できませんでした (%2)。空の %3 が目印です。やり直すにはそのファイルを削除してください。")},
        {1206, QStringLiteral("%1 は今は変換できません: %2。直りしだい自動的に再開します。")},
        {1207, QStringLiteral("別の Tapemill が %1 のファイルを変換しています。それが終わるまで待ちます。")},
        {1208, QStringLiteral("%1 は一部しか変換できませんでした（%2）。元のファイルは残します。")},
    };
    return table;
}

} // namespace

// The edition is the build-time constant TAPEMILL_EDITION_VALUE, so one binary always speaks one
// language; GetRcString only finds texts when it equals kEditionJapanese or kEditionEnglish.
int GetTargetPlatform()
{
    return TAPEMILL_EDITION_VALUE;
}

// Any edition can be asked for, which lets code read the other language's text without a rebuild;
// an edition other than the two known ones gets an empty string for every id.
QString GetRcStringFor(int edition, MessageId id)
{
    // Stays null unless the edition is known; the check below then returns before any lookup, so
    // neither table is built for an unknown edition.
    const std::map<int, QString>* table = nullptr;
    if (edition == kEditionJapanese)
        table = &japaneseTable();
    else if (edition == kEditionEnglish)
        table = &englishTable();
    if (!table)
        return {};
    // The MessageId is converted to the table's int key; find, not at(), so a missing id gives an
    // empty string instead of throwing std::out_of_range.
    const auto it = table->find(int(id));
    return it == table->end() ? QString() : it->second;
}

// The text for the build's edition with its placeholders left in; callers that show values use
// GetRcText, so 1204 comes back here as the bare %1%.
QString GetRcString(MessageId id)
{
    return GetRcStringFor(GetTargetPlatform(), id);
}

// Only %1, %2 and %3 are placeholders, and only as many as there are values: with two values %3
// stays as written, and a fourth value is never used. A placeholder may appear more than once, as
// %1 does in 204, and each occurrence is filled.
QString ReplacePlaceholders(const QString& text, const QStringList& values)
{
    // One pass over the text: a value is never searched again, so a file
    // name holding "%2" is shown as it is.
    const qsizetype count = std::min<qsizetype>(values.size(), 3);
    QString result;
    // Reserving the text's length avoids most regrowth; values longer than their two-character
    // placeholder can still make the result grow past it.
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // number is the character after a %, less '0', or -1 when the % is the last character or
        // the current character is not %. A following blank gives 32 - 48 = -16, outside 1 to
        // count, so the % is kept.
        const qsizetype number = i + 1 < text.size() && text[i] == u'%' ? text[i + 1].unicode() - u'0' : -1;
        // A single digit is read, so %10 becomes the first value followed by 0.
        if (number >= 1 && number <= count) {
            result += values[number - 1];
            // Skips the digit so it is not copied after the value.
            ++i;
        } else {
            // Everything else, including a % that starts no placeholder, is copied one character
            // at a time: %1% with the value 7 gives 7%, since the last % has no next character and
            // number stays -1.
            result += text[i];
        }
    }
    return result;
}

// Looks the text up and fills it in one step; an unknown id gives an empty result whatever the
// values.
QString GetRcText(MessageId id, const QStringList& values)
{
    return ReplacePlaceholders(GetRcString(id), values);
}

} // namespace tapemill
