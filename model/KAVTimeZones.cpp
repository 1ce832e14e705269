/*
 * Builds the offered time-zone lists from ";"-joined text and derives an offset for each list
 * position. The authored table feeds standardChineseText() and standardEnglishText(). The
 * constructor orders each text with ordered(), which sorts it, moves the "(UTC-" run to the front
 * reversed and puts the system-default entry at position 0. It then reads each Chinese entry's
 * prefix with parsePrefix() into the offset table. standard() builds the program's table once from
 * the authored text, and offset() answers (0, 0) for any position without a parsed entry.
 */
#include "model/KAVTimeZones.h"

#include <algorithm>

namespace {

// The authored entries: English and Chinese display names of the same zones. Each list
// is ordered on its own (see ordered()), so position i of one list need not name the
// same place as position i of the other; both lists hold the same offsets at the same
// positions because they hold the same prefixes.
struct ZoneName
{
    const char *english;
    const char *chinese;
};

// Row order here does not reach the lists: ordered() sorts the joined text, so only the set of
// rows and their exact text decide the stored positions. No text may contain ";", which would
// split one entry into two.
const ZoneName kZones[] = {
    {"(UTC-12:00) International Date Line West", "(UTC-12:00) 国际日期变更线西"},
    {"(UTC-11:00) Coordinated Universal Time-11", "(UTC-11:00) 协调世界时-11"},
    {"(UTC-10:00) Aleutian Islands", "(UTC-10:00) 阿留申群岛"},
    {"(UTC-10:00) Hawaii", "(UTC-10:00) 夏威夷"},
    {"(UTC-09:30) Marquesas Islands", "(UTC-09:30) 马克萨斯群岛"},
    {"(UTC-09:00) Alaska", "(UTC-09:00) 阿拉斯加"},
    {"(UTC-09:00) Coordinated Universal Time-09", "(UTC-09:00) 协调世界时-09"},
    {"(UTC-08:00) Baja California", "(UTC-08:00) 下加利福尼亚州"},
    {"(UTC-08:00) Coordinated Universal Time-08", "(UTC-08:00) 协调世界时-08"},
    {"(UTC-08:00) Pacific Time (US & Canada)", "(UTC-08:00) 太平洋时间(美国和加拿大)"},
    {"(UTC-07:00) Arizona", "(UTC-07:00) 亚利桑那"},
    {"(UTC-07:00) Chihuahua, La Paz, Mazatlan", "(UTC-07:00) 奇瓦瓦，拉巴斯，马萨特兰"},
    {"(UTC-07:00) Mountain Time (US & Canada)", "(UTC-07:00) 山地时间(美国和加拿大)"},
    {"(UTC-06:00) Central America", "(UTC-06:00) 中美洲"},
    {"(UTC-06:00) Central Time (US & Canada)", "(UTC-06:00) 中部时间(美国和加拿大)"},
    {"(UTC-06:00) Easter Island", "(UTC-06:00) 复活节岛"},
    {"(UTC-06:00) Guadalajara, Mexico City, Monterrey", "(UTC-06:00) 瓜达拉哈拉，墨西哥城，蒙特雷"},
    {"(UTC-06:00) Saskatchewan", "(UTC-06:00) 萨斯喀彻温"},
    {"(UTC-05:00) Bogota, Lima, Quito, Rio Branco", "(UTC-05:00) 波哥大，利马，基多，里奥布朗库"},
    {"(UTC-05:00) Chetumal", "(UTC-05:00) 切图马尔"},
    {"(UTC-05:00) Eastern Time (US & Canada)", "(UTC-05:00) 东部时间(美国和加拿大)"},
    {"(UTC-05:00) Haiti", "(UTC-05:00) 海地"},
    {"(UTC-05:00) Havana", "(UTC-05:00) 哈瓦那"},
    {"(UTC-05:00) Indiana (East)", "(UTC-05:00) 印地安那州(东部)"},
    {"(UTC-05:00) Turks and Caicos", "(UTC-05:00) 特克斯和凯科斯群岛"},
    {"(UTC-04:00) Asuncion", "(UTC-04:00) 亚松森"},
    {"(UTC-04:00) Atlantic Time (Canada)", "(UTC-04:00) 大西洋时间(加拿大)"},
    {"(UTC-04:00) Caracas", "(UTC-04:00) 加拉加斯"},
    {"(UTC-04:00) Cuiaba", "(UTC-04:00) 库亚巴"},
    {"(UTC-04:00) Georgetown, La Paz, Manaus, San Juan", "(UTC-04:00) 乔治敦，拉巴斯，马瑙斯，圣胡安"},
    {"(UTC-04:00) Santiago", "(UTC-04:00) 圣地亚哥"},
    {"(UTC-03:30) Newfoundland", "(UTC-03:30) 纽芬兰"},
    {"(UTC-03:00) Araguaina", "(UTC-03:00) 阿拉瓜伊纳"},
    {"(UTC-03:00) Brasilia", "(UTC-03:00) 巴西利亚"},
    {"(UTC-03:00) Cayenne, Fortaleza", "(UTC-03:00) 卡宴，福塔雷萨"},
    {"(UTC-03:00) City of Buenos Aires", "(UTC-03:00) 布宜诺斯艾利斯"},
    {"(UTC-03:00) Greenland", "(UTC-03:00) 格陵兰"},
    {"(UTC-03:00) Montevideo", "(UTC-03:00) 蒙得维的亚"},
    {"(UTC-03:00) Punta Arenas", "(UTC-03:00) 蓬塔阿雷纳斯"},
    {"(UTC-03:00) Saint Pierre and Miquelon", "(UTC-03:00) 圣皮埃尔和密克隆群岛"},
    {"(UTC-03:00) Salvador", "(UTC-03:00) 萨尔瓦多"},
    {"(UTC-02:00) Coordinated Universal Time-02", "(UTC-02:00) 协调世界时-02"},
    {"(UTC-01:00) Azores", "(UTC-01:00) 亚速尔群岛"},
    {"(UTC-01:00) Cabo Verde Is.", "(UTC-01:00) 佛得角群岛"},
    {"(UTC+00:00) Coordinated Universal Time", "(UTC+00:00) 协调世界时"},
    {"(UTC+00:00) Dublin, Edinburgh, Lisbon, London", "(UTC+00:00) 都柏林，爱丁堡，里斯本，伦敦"},
    {"(UTC+00:00) Monrovia, Reykjavik", "(UTC+00:00) 蒙罗维亚，雷克雅未克"},
    {"(UTC+00:00) Sao Tome", "(UTC+00:00) 圣多美"},
    {"(UTC+01:00) Casablanca", "(UTC+01:00) 卡萨布兰卡"},
    {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "(UTC+01:00) 阿姆斯特丹，柏林，伯尔尼，罗马，斯德哥尔摩，维也纳"},
    {"(UTC+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague", "(UTC+01:00) 贝尔格莱德，布拉迪斯拉发，布达佩斯，卢布尔雅那，布拉格"},
    {"(UTC+01:00) Brussels, Copenhagen, Madrid, Paris", "(UTC+01:00) 布鲁塞尔，哥本哈根，马德里，巴黎"},
    {"(UTC+01:00) Sarajevo, Skopje, Warsaw, Zagreb", "(UTC+01:00) 萨拉热窝，斯科普里，华沙，萨格勒布"},
    {"(UTC+01:00) West Central Africa", "(UTC+01:00) 中非西部"},
    {"(UTC+02:00) Amman", "(UTC+02:00) 安曼"},
    {"(UTC+02:00) Athens, Bucharest", "(UTC+02:00) 雅典，布加勒斯特"},
    {"(UTC+02:00) Beirut", "(UTC+02:00) 贝鲁特"},
    {"(UTC+02:00) Cairo", "(UTC+02:00) 开罗"},
    {"(UTC+02:00) Chisinau", "(UTC+02:00) 基希讷乌"},
    {"(UTC+02:00) Damascus", "(UTC+02:00) 大马士革"},
    {"(UTC+02:00) Gaza, Hebron", "(UTC+02:00) 加沙，希伯伦"},
    {"(UTC+02:00) Harare, Pretoria", "(UTC+02:00) 哈拉雷，比勒陀利亚"},
    {"(UTC+02:00) Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius", "(UTC+02:00) 赫尔辛基，基辅，里加，索非亚，塔林，维尔纽斯"},
    {"(UTC+02:00) Jerusalem", "(UTC+02:00) 耶路撒冷"},
    {"(UTC+02:00) Kaliningrad", "(UTC+02:00) 加里宁格勒"},
    {"(UTC+02:00) Khartoum", "(UTC+02:00) 喀土穆"},
    {"(UTC+02:00) Tripoli", "(UTC+02:00) 的黎波里"},
    {"(UTC+02:00) Windhoek", "(UTC+02:00) 温得和克"},
    {"(UTC+03:00) Baghdad", "(UTC+03:00) 巴格达"},
    {"(UTC+03:00) Istanbul", "(UTC+03:00) 伊斯坦布尔"},
    {"(UTC+03:00) Kuwait, Riyadh", "(UTC+03:00) 科威特，利雅得"},
    {"(UTC+03:00) Minsk", "(UTC+03:00) 明斯克"},
    {"(UTC+03:00) Moscow, St. Petersburg", "(UTC+03:00) 莫斯科，圣彼得堡"},
    {"(UTC+03:00) Nairobi", "(UTC+03:00) 内罗毕"},
    {"(UTC+03:00) Volgograd", "(UTC+03:00) 伏尔加格勒"},
    {"(UTC+03:30) Tehran", "(UTC+03:30) 德黑兰"},
    {"(UTC+04:00) Abu Dhabi, Muscat", "(UTC+04:00) 阿布扎比，马斯喀特"},
    {"(UTC+04:00) Baku", "(UTC+04:00) 巴库"},
    {"(UTC+04:00) Izhevsk, Samara", "(UTC+04:00) 伊热夫斯克，萨马拉"},
    {"(UTC+04:00) Port Louis", "(UTC+04:00) 路易港"},
    {"(UTC+04:00) Tbilisi", "(UTC+04:00) 第比利斯"},
    {"(UTC+04:00) Yerevan", "(UTC+04:00) 埃里温"},
    {"(UTC+04:30) Kabul", "(UTC+04:30) 喀布尔"},
    {"(UTC+05:00) Ashgabat, Tashkent", "(UTC+05:00) 阿什哈巴德，塔什干"},
    {"(UTC+05:00) Ekaterinburg", "(UTC+05:00) 叶卡捷琳堡"},
    {"(UTC+05:00) Islamabad, Karachi", "(UTC+05:00) 伊斯兰堡，卡拉奇"},
    {"(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "(UTC+05:30) 钦奈，加尔各答，孟买，新德里"},
    {"(UTC+05:30) Sri Jayawardenepura", "(UTC+05:30) 斯里加亚渥登普拉"},
    {"(UTC+05:45) Kathmandu", "(UTC+05:45) 加德满都"},
    {"(UTC+06:00) Astana", "(UTC+06:00) 阿斯塔纳"},
    {"(UTC+06:00) Dhaka", "(UTC+06:00) 达卡"},
    {"(UTC+06:00) Omsk", "(UTC+06:00) 鄂木斯克"},
    {"(UTC+06:30) Yangon (Rangoon)", "(UTC+06:30) 仰光"},
    {"(UTC+07:00) Bangkok, Hanoi, Jakarta", "(UTC+07:00) 曼谷，河内，雅加达"},
    {"(UTC+07:00) Hovd", "(UTC+07:00) 科布多"},
    {"(UTC+07:00) Krasnoyarsk", "(UTC+07:00) 克拉斯诺亚尔斯克"},
    {"(UTC+07:00) Novosibirsk", "(UTC+07:00) 新西伯利亚"},
    {"(UTC+08:00) Beijing, Chongqing, Hong Kong, Urumqi", "(UTC+08:00) 北京，重庆，香港特别行政区，乌鲁木齐"},
    {"(UTC+08:00) Irkutsk", "(UTC+08:00) 伊尔库茨克"},
    {"(UTC+08:00) Kuala Lumpur, Singapore", "(UTC+08:00) 吉隆坡，新加坡"},
    {"(UTC+08:00) Perth", "(UTC+08:00) 珀斯"},
    {"(UTC+08:00) Taipei", "(UTC+08:00) 台北"},
    {"(UTC+08:00) Ulaanbaatar", "(UTC+08:00) 乌兰巴托"},
    {"(UTC+08:45) Eucla", "(UTC+08:45) 尤克拉"},
    {"(UTC+09:00) Chita", "(UTC+09:00) 赤塔市"},
    {"(UTC+09:00) Osaka, Sapporo, Tokyo", "(UTC+09:00) 大阪，札幌，东京"},
    {"(UTC+09:00) Pyongyang", "(UTC+09:00) 平壤"},
    {"(UTC+09:00) Seoul", "(UTC+09:00) 首尔"},
    {"(UTC+09:00) Yakutsk", "(UTC+09:00) 雅库茨克"},
    {"(UTC+09:30) Adelaide", "(UTC+09:30) 阿德莱德"},
    {"(UTC+09:30) Darwin", "(UTC+09:30) 达尔文"},
    {"(UTC+10:00) Brisbane", "(UTC+10:00) 布里斯班"},
    {"(UTC+10:00) Canberra, Melbourne, Sydney", "(UTC+10:00) 堪培拉，墨尔本，悉尼"},
    {"(UTC+10:00) Guam, Port Moresby", "(UTC+10:00) 关岛，莫尔兹比港"},
    {"(UTC+10:00) Hobart", "(UTC+10:00) 霍巴特"},
    {"(UTC+10:00) Vladivostok", "(UTC+10:00) 符拉迪沃斯托克"},
    {"(UTC+10:30) Lord Howe Island", "(UTC+10:30) 豪勋爵岛"},
    {"(UTC+11:00) Bougainville Island", "(UTC+11:00) 布干维尔岛"},
    {"(UTC+11:00) Magadan", "(UTC+11:00) 马加丹"},
    {"(UTC+11:00) Norfolk Island", "(UTC+11:00) 诺福克岛"},
    {"(UTC+11:00) Sakhalin", "(UTC+11:00) 萨哈林"},
    {"(UTC+11:00) Solomon Is., New Caledonia", "(UTC+11:00) 所罗门群岛，新喀里多尼亚"},
    {"(UTC+12:00) Anadyr, Petropavlovsk-Kamchatsky", "(UTC+12:00) 阿纳德尔，堪察加彼得罗巴甫洛夫斯克"},
    {"(UTC+12:00) Auckland, Wellington", "(UTC+12:00) 奥克兰，惠灵顿"},
    {"(UTC+12:00) Coordinated Universal Time+12", "(UTC+12:00) 协调世界时+12"},
    {"(UTC+12:00) Fiji", "(UTC+12:00) 斐济"},
    {"(UTC+12:45) Chatham Islands", "(UTC+12:45) 查塔姆群岛"},
    {"(UTC+13:00) Coordinated Universal Time+13", "(UTC+13:00) 协调世界时+13"},
    {"(UTC+13:00) Nuku'alofa", "(UTC+13:00) 努库阿洛法"},
    {"(UTC+13:00) Samoa", "(UTC+13:00) 萨摩亚群岛"},
    {"(UTC+14:00) Kiritimati Island", "(UTC+14:00) 圣诞岛"},
};

// Joins the rows in table order, reading the literals as UTF-8; the result goes through ordered()
// before any position is used.
QString joinedZones(bool chinese)
{
    QStringList parts;
    for (const ZoneName &z : kZones)
        parts << QString::fromUtf8(chinese ? z.chinese : z.english);
    return parts.join(QLatin1Char(';'));
}

// Accepts only ASCII '0' to '9', so each two-character field that parsePrefix() passes to toInt()
// holds plain decimal digits.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Offsets come from the Chinese list only; the English list is ordered by the same rule, but its
// size is not checked against the Chinese one.
KAVTimeZones::KAVTimeZones(const QString &chineseText, const QString &englishText)
    : m_chinese(ordered(chineseText, QStringLiteral("跟随系统(默认)"))),
      m_english(ordered(englishText, QStringLiteral("System default")))
{
    // One pair per position, so an entry that cannot be read never shifts the
    // offsets of the entries after it.
    m_offsets.resize(m_chinese.size());
    // Position 0 is the system-default entry and keeps its default (0, 0); an entry whose prefix
    // fails to parse keeps (0, 0) too, since o is copied only on success.
    for (int i = 1; i < m_chinese.size(); ++i) {
        Offset o;
        if (parsePrefix(m_chinese.at(i), &o.hours, &o.minutes))
            m_offsets[i] = o;
    }
}

const KAVTimeZones &KAVTimeZones::standard()
{
    // A function-local static is initialized once, even under concurrent first calls, and nothing
    // changes it afterwards, so readers on other threads see the finished table.
    static const KAVTimeZones table(standardChineseText(), standardEnglishText());
    return table;
}

QString KAVTimeZones::standardChineseText()
{
    return joinedZones(true);
}

QString KAVTimeZones::standardEnglishText()
{
    return joinedZones(false);
}

// Example with English entries: after sorting, the "(UTC+00:00)" entries come before "(UTC-01:00)
// Azores" and the rest of the negative run up to "(UTC-12:00)". The reverse walk then emits
// "(UTC-12:00)" first, and "(UTC-03:30) Newfoundland" before the "(UTC-03:00)" entries because
// ":30" sorts after ":00". Reversal also reverses the place names that share one offset, so Hawaii
// comes before Aleutian Islands.
QStringList KAVTimeZones::ordered(const QString &text, const QString &systemDefault)
{
    // SkipEmptyParts drops empty pieces such as one left by a trailing ";"; duplicates stay and
    // each takes a position of its own.
    QStringList list = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Plain text order puts "(UTC+" before "(UTC-"; moving the negative run to the
    // front in reverse gives one run from UTC-12 to UTC+14.
    std::sort(list.begin(), list.end());
    // Stays at list.size() when no entry starts with "(UTC-", and then the sorted list is copied
    // unchanged.
    int firstNegative = list.size();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).startsWith(QLatin1String("(UTC-"))) {
            // Sorting keeps every "(UTC-" entry in one run, so the first one found starts it.
            firstNegative = i;
            break;
        }
    }
    QStringList result;
    // Everything from the first "(UTC-" entry to the end is emitted backwards, including any later
    // entry without that prefix, such as one starting with a letter.
    for (int i = list.size() - 1; i >= firstNegative; --i)
        result << list.at(i);
    for (int i = 0; i < firstNegative; ++i)
        result << list.at(i);
    // An empty text yields only this entry, so the offset table then has count() 1.
    result.prepend(systemDefault);
    return result;
}

// Example: "(UTC-09:30) Marquesas Islands" passes every check and gives hours -9, minutes 30.
// "(UTC+5:30) x" fails because position 7 holds '3' instead of ':'.
bool KAVTimeZones::parsePrefix(const QString &entry, int *hours, int *minutes)
{
    // "(UTC±hh:mm)": eleven characters.
    if (entry.size() < 11 || !entry.startsWith(QLatin1String("(UTC")))
        return false;
    // Position 4 holds the sign, 5-6 the hours, 7 the colon, 8-9 the minutes and 10 the closing
    // parenthesis.
    const QChar sign = entry.at(4);
    if ((sign != QLatin1Char('+') && sign != QLatin1Char('-')) || entry.at(7) != QLatin1Char(':')
        || entry.at(10) != QLatin1Char(')'))
        return false;
    for (int i : {5, 6, 8, 9}) {
        if (!isDigit(entry.at(i)))
            return false;
    }
    // Both fields hold two ASCII digits here, so toInt() cannot fail; "09" reads as 9.
    const int h = entry.midRef(5, 2).toInt();
    const int m = entry.midRef(8, 2).toInt();
    // Bounds are hours 0 to 14 with either sign and minutes 0 to 59, so "(UTC+15:00)" and
    // "(UTC+01:60)" are rejected while "(UTC-14:00)" passes.
    if (h > 14 || m > 59)
        return false;
    // Outputs are written only after every check passes, so a failed read leaves the caller's
    // values as they were.
    if (hours)
        *hours = sign == QLatin1Char('-') ? -h : h;
    if (minutes)
        *minutes = m;
    return true;
}

void KAVTimeZones::offset(int index, int *hours, int *minutes) const
{
    Offset o;
    if (index >= 0 && index < m_offsets.size())
        o = m_offsets.at(index);
    if (hours)
        *hours = o.hours;
    if (minutes)
        *minutes = o.minutes;
}
