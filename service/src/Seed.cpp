// The first state of a new data folder. Everything is placed relative to the moment of
// seeding, so relative times ("3小时前") look natural whenever the demo starts.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "service/src/Content.h"
#include "service/src/Store.h"

namespace demo {

namespace {

// The rows below fill these structs by position, so reordering fields changes what existing rows
// mean. `ask` is true for a further question from the asker and false for the answerer's reply.
struct F {  // a follow-up under an answer
    std::string uid;
    bool ask;
    std::string content;
    double hoursAgo;
};

// replyTo counts within the comments of the same answer, from 0. Rows that leave it out are
// comments in their own right.
struct C {  // a comment on an answer; replyTo is the index of an earlier comment, or -1
    std::string uid;
    std::string content;
    double hoursAgo;
    int replyTo = -1;
};

// Fields left off the end of a row take the defaults given here, which is why a new field belongs
// at the end, with a default. Times are hours before the seeding, so an answer needs a smaller
// number than its question.
struct A {
    std::string uid;
    std::string content;
    double hoursAgo;
    bool selected = false;
    // How many users should agree. The list built from it can be shorter, because seedState draws
    // on nine users and leaves out the answer's author.
    int agrees = 0;
    std::vector<std::string> images = {};
    std::vector<F> followUps = {};
    std::vector<C> comments = {};
    bool anonymous = false;
    std::string team = {};
    // Such an answer is stored, but seedState does not list it among its question's answers.
    bool auditFailed = false;
};

// One question with everything below it; seedState turns the nested rows into separate records
// joined by ids. As in the answer rows, fields are filled by position and the omitted last ones
// keep their defaults.
struct Q {
    std::string uid;
    std::string category;
    std::string title;
    std::string content;
    double hoursAgo;
    int score = 0;
    bool anonymous = false;
    std::vector<std::string> images = {};
    int place = -1;  // index into content::places(), -1 for none
    std::vector<A> answers = {};
    // Only the texts are given; seedState derives the times from the question's own.
    std::vector<std::string> supplements = {};
    bool auditFailed = false;
    bool urgent = false;
};

// Turns a position in content::places() into the place stored with a question. Any index outside
// the list, -1 included, gives a Place left at its defaults. seedState leaves `hide` at false.
Place placeAt(int index, bool hide = false) {
    Place p;
    if (index < 0 || index >= static_cast<int>(content::places().size())) return p;
    auto& d = content::places()[index];
    p.name = d.name;
    // The coordinates are stored as text with six decimals, so 30.25 becomes "30.250000". The
    // buffer is used for both, one after the other.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", d.latitude);
    p.latitude = buf;
    std::snprintf(buf, sizeof buf, "%.6f", d.longitude);
    p.longitude = buf;
    p.hide = hide;
    return p;
}

// Fills in what the seeded users share. Flags and outside accounts are not set here; seedState
// adds them to single users afterwards.
User makeUser(const std::string& id, const std::string& nickname, const std::string& gender, const std::string& where,
              const std::string& intro, int avatar, int64_t score, int64_t experience,
              std::vector<std::string> keywords) {
    User u;
    u.id = id;
    u.nickname = nickname;
    u.name = nickname;
    u.gender = gender;
    u.location = where;
    u.introduction = intro;
    char buf[32];
    // The number is padded to two digits: avatar 1 gives "yvavatr_01.png" and 12 gives
    // "yvavatr_12.png".
    std::snprintf(buf, sizeof buf, "yvavatr_%02d.png", avatar);
    u.photo = buf;
    u.score = score;
    u.experience = experience;
    u.keywords = std::move(keywords);
    // Derived from the id, so different ids get different codes: 10001 * 7 + 3 gives "yv70010".
    // The id must begin with a number, because stoll throws otherwise. The riddle score page finds
    // a user by this code.
    u.encodedUid = "yv" + std::to_string(std::stoll(id) * 7 + 3);
    return u;
}

}  // namespace

// Builds the state in an order that matters: users, then questions with their answers, then the
// history numbers, and last the messages and favourites, which refer to questions and answers by
// the ids made before. `now` is in seconds.
State seedState(int64_t now) {
    State s;
    // Turns hours before the seeding into a time in seconds: 27.5 hours is 99000 seconds before
    // `now`. Fractions of a second are dropped.
    auto at = [&](double hoursAgo) { return now - static_cast<int64_t>(hoursAgo * 3600.0); };
    // All kinds of records share one counter, and the one-digit prefix tells the kind, such as "2"
    // for questions and "3" for answers. The counter is raised before use, so s.nextId holds the
    // last number given out. Another newId call among these shifts every later id.
    auto newId = [&](const std::string& prefix) { return prefix + std::to_string(++s.nextId); };

    // ---- users ---------------------------------------------------------------------------
    std::vector<User> users = {
        makeUser("10001", "小悠同学", "女", "北京 海淀", "喜欢旅行和古诗词的程序员，有问必答～", 1, 860, 920,
                 {"旅游", "诗词", "手机"}),
        makeUser("10002", "老王爱钓鱼", "男", "天津 和平", "退休工程师，周末钓鱼，平时修电脑。", 2, 430, 380,
                 {"电脑", "钓鱼"}),
        makeUser("10003", "文艺青年阿哲", "男", "杭州 西湖", "在西湖边长大，爱读书爱写字。", 3, 1280, 2100,
                 {"诗词", "书法", "杭州"}),
        makeUser("10004", "吃货小美", "女", "成都 锦江", "人生苦短，先吃为敬。", 4, 640, 760, {"美食", "减肥"}),
        makeUser("10005", "数码控Leo", "男", "深圳 南山", "手机电脑样样通，欢迎来问。", 5, 2310, 4200,
                 {"手机", "电脑", "软件"}),
        makeUser("10006", "跑步的蜗牛", "女", "上海 浦东", "马拉松爱好者，每天五公里。", 6, 520, 610, {"健身", "跑步"}),
        makeUser("10007", "历史迷老张", "男", "西安 雁塔", "中学历史老师，讲古论今。", 7, 3100, 6800, {"历史", "诗词"}),
        makeUser("10008", "星空观察者", "男", "昆明 五华", "业余天文爱好者，追星不追明星。", 8, 980, 1600,
                 {"天文", "自然"}),
        makeUser("10009", "英语老师Lily", "女", "南京 玄武", "教了十年英语，愿意分享学习方法。", 9, 1750, 3300,
                 {"英语", "考试"}),
        makeUser("10010", "理财小能手", "女", "广州 天河", "记账五年，坚持定投。", 10, 760, 1150, {"理财", "职场"}),
        makeUser("10011", "悠维官方", "", "北京", "悠维官方账号，发布活动与公告。", 11, 0, 0, {}),
        makeUser("10012", "天气小助手", "", "北京", "每天为你播报天气。", 12, 0, 0, {}),
    };
    // The two service accounts are picked by their position in the list above, as are the demo
    // accounts below. A user inserted before them would move these settings to someone else.
    users[10].pseudo = users[10].system = true;
    users[11].pseudo = true;
    // The two demo accounts can sign in with each of the three outside account systems.
    users[0].kazelId = "kz_demo_10001";
    users[0].qqUin = "100001";
    // The digest goes into the state, not the text it is made from; the refresh tokens are handled
    // the same way.
    users[0].qqSkey = secretDigest("@demo10001");
    users[0].weixinRefreshToken = secretDigest("wx-refresh-demo-10001");
    users[0].weixinUnionId = "oYvDemoUnion10001";
    users[0].weixinBound = true;
    users[1].kazelId = "kz_demo_10002";
    users[1].qqUin = "100002";
    users[1].qqSkey = secretDigest("@demo10002");
    users[1].weixinRefreshToken = secretDigest("wx-refresh-demo-10002");
    users[1].weixinUnionId = "oYvDemoUnion10002";
    // Copies the finished users into the state under their ids. A change made to the list after
    // this loop would not reach the state.
    for (auto& u : users) s.users[u.id] = u;

    // ---- questions -----------------------------------------------------------------------
    const std::string me = "10001";
    // A question's position in this list is its handle: the messages and favourites further down
    // name questions by it. A row inserted in the middle would make them point at other questions,
    // so new rows go at the end. The same holds for the answers and follow-ups within a row that a
    // message names.
    std::vector<Q> qs = {
        // 0..11: the demo user's own questions (11 is the one that failed the audit)
        {me,
         "10401",
         "十月去杭州西湖，有什么推荐的游玩路线？",
         "国庆假期想去杭州玩两天，第一次去西湖，想知道怎么安排比较合理，求推荐！",
         30,
         20,
         false,
         {"yvphoto_westlake.png"},
         0,
         {{"10003",
           "第一天可以从断桥出发，走白堤到孤山，再沿苏堤慢慢走，傍晚去雷峰塔看日落。第二天去灵隐寺，下午到龙井村喝茶。",
           28,
           true,
           12,
           {},
           {{me, true, "龙井村离灵隐寺远吗？可以走过去吗？", 27},
            {"10003", false, "不远，坐公交两站就到，也可以沿着山路走四十分钟，风景很好。", 26}},
           {{"10004", "国庆人特别多，建议早上七点前去断桥。", 27.5}, {me, "谢谢提醒，我们早点出门！", 27, 0}}},
          {"10004", "一定要去楼外楼尝尝西湖醋鱼和东坡肉，不过要提前排队。", 25, false, 5, {"yvphoto_vinegarfish.png"}}},
         {"预算大概每人一千五，住在西湖附近。"}},
        {me,
         "10501",
         "“但愿人长久，千里共婵娟”中的婵娟指什么？",
         "",
         50,
         0,
         false,
         {},
         -1,
         {{"10007",
           "婵娟在这里指月亮。意思是希望亲人平安长久，即使相隔千里，也能共赏一轮明月。出自苏轼的《水调歌头·明月几时有》"
           "。",
           48,
           false,
           8,
           {},
           {},
           {{"10003", "补充一下，这首词是苏轼中秋夜怀念弟弟苏辙所作。", 47}}},
          {"10003", "婵娟本义是形容女子姿态美好，后来引申指月亮。", 45, false, 2}}},
        {me,
         "10301",
         "手机充电一整晚会伤电池吗？",
         "每天晚上睡觉前插上充电器，一直充到早上，听说这样对电池不好，是真的吗？",
         5,
         0,
         false,
         {},
         0,
         {{"10005",
           "现在的手机都有充电保护，充满后会停止大电流充电。不过长期满电加上发热会加速电池老化，条件允许的话充到80%"
           "左右就拔掉。",
           4,
           false,
           3,
           {},
           {},
           {{"10006", "学到了，原来不用每次都充满。", 3.5}}}}},
        {me,
         "10701",
         "异地恋三年，要不要为了对方换城市？",
         "我们在一起三年了，一直异地。最近对方希望我去他的城市工作，可是我在这边工作也刚有起色，很纠结。",
         70,
         0,
         true,
         {},
         -1,
         {{"10009",
           "先和对方认真聊聊未来的规划，比如在哪里定居、工作机会如何。换城市是两个人的事，不应该只是一方的牺牲。", 68,
           false, 6},
          {"10004",
           "我当年也是为了男朋友换了城市，现在已经结婚了，很幸福。关键看你们感情是否稳定。",
           66,
           false,
           3,
           {},
           {},
           {},
           true}}},
        {me,
         "10901",
         "今年的双子座流星雨什么时候最好看？",
         "想带家人去郊外看流星雨，需要准备些什么？",
         100,
         10,
         false,
         {"yvphoto_meteors.png"},
         0,
         {{"10008",
           "双子座流星雨一般在12月14日前后达到极大，每小时可能有上百颗。建议午夜之后观看，找远离城市灯光的地方，多带保"
           "暖衣物和热水。",
           98,
           true,
           15,
           {},
           {{me, true, "需要带望远镜吗？", 97},
            {"10008", false, "不需要，流星用肉眼看效果最好，望远镜视野太小反而看不到。", 96}}}}},
        {me,
         "10101",
         "在家怎么做出好吃的糖醋排骨？",
         "试了几次都不够入味，颜色也不好看。",
         150,
         0,
         false,
         {"yvphoto_ribs.png"},
         -1,
         {{"10004",
           "排骨先焯水，再煎到两面金黄；然后按“一料酒二酱油三糖四醋五清水”的比例调汁，小火炖二十分钟，最后大火收汁，撒"
           "点白芝麻。",
           148,
           true,
           20,
           {"yvphoto_ribsdish.png"},
           {},
           {{"10002", "按这个比例做了，一家人都说好吃！", 120}}},
          {"10002", "糖可以先炒糖色，颜色会更红亮。", 140, false, 4}}},
        {me,
         "1020201",
         "成年人学英语，从哪里开始比较好？",
         "工作几年了英语基本忘光，想重新学起来，不知道从哪里入手。",
         200,
         0,
         false,
         {},
         -1,
         {{"10009",
           "建议从听力和基础词汇开始：每天听十五分钟简单的英文材料，背二十个高频词，坚持三个月就会有明显进步。",
           198,
           false,
           11,
           {},
           {},
           {{"10005", "可以用手机上的背单词软件，碎片时间就能学。", 190}}}}},
        {me,
         "10403",
         "北京到上海坐高铁要多长时间？",
         "下个月要出差，想比较一下高铁和飞机。",
         260,
         0,
         false,
         {},
         2,
         {{"10006", "最快的复兴号大约4个半小时，一般的G字头列车5到6个小时。算上去机场和安检的时间，高铁并不比飞机慢。",
           258, true, 7}}},
        {me,
         "10104",
         "猫咪总是半夜跑酷怎么办？",
         "家里的猫一到半夜就满屋子跑，吵得睡不好觉。",
         320,
         0,
         false,
         {},
         -1,
         {{"10006", "白天多陪它玩逗猫棒，消耗它的精力；睡前喂一顿，吃饱了它就会安静很多。", 318, false, 9}}},
        {me,
         "10502",
         "长城到底是不是从太空能看到？",
         "",
         400,
         0,
         false,
         {"yvphoto_greatwall.png"},
         -1,
         {{"10007",
           "这是一个流传很广的误会。长城虽然很长，但宽度只有几米，在近地轨道上用肉眼几乎看不到，宇航员杨利伟也说过没有"
           "看到长城。",
           398,
           true,
           18,
           {},
           {},
           {{"10008", "说得对，我在飞机上都很难看清楚。", 397},
            {"10003", "那照片里的长城是怎么拍到的？", 396},
            {"10007", "那是用长焦镜头拍的，不是肉眼看到的。", 395, 1}}},
          {"10008", "用长焦镜头拍照是可以拍到的，但肉眼确实很难分辨。", 390, false, 5}}},
        {me,
         "10801",
         "刚工作的年轻人怎么开始理财？",
         "每个月工资到手六千左右，总是存不下钱。",
         500,
         30,
         false,
         {},
         -1,
         {{"10010",
           "先记账三个月，弄清钱花在哪里；然后每月发工资先存下20%"
           "，放进货币基金做应急金；等攒够六个月生活费，再考虑定投指数基金。",
           498,
           false,
           16,
           {},
           {},
           {{me, "记账真的很有用，我这个月开始记了。", 480}}}}},
        {me, "10301", "出售二手手机，加微信详谈", "九成新手机便宜出，加微信详谈。", 20, 0, false, {}, -1, {}, {}, true},
        // 12..: other users' questions
        {"10002",
         "10302",
         "笔记本电脑风扇声音很大怎么办？",
         "用了三年的笔记本，最近风扇一直呼呼响，有时候还很烫。",
         8,
         0,
         false,
         {},
         1,
         {{me, "可以先清理一下风扇灰尘，再检查后台有没有占用CPU很高的程序，还可以买个散热支架垫高。", 7, false, 4},
          {"10005", "用了三年的话建议换一下散热硅脂，效果会很明显。", 6, false, 2}}},
        {"10003",
         "10501",
         "有没有写秋天的好诗推荐？",
         "想在朋友圈配一首应景的诗。",
         20,
         0,
         false,
         {"yvphoto_autumn.png"},
         7,
         {{me,
           "杜牧的《山行》：远上寒山石径斜，白云生处有人家。停车坐爱枫林晚，霜叶红于二月花。最后一句特别适合配枫叶的照"
           "片。",
           19, true, 9},
          {"10007", "刘禹锡的《秋词》也很好：自古逢秋悲寂寥，我言秋日胜春朝。", 18, false, 6}}},
        {"10004",
         "1010301",
         "每天喝八杯水是必须的吗？",
         "",
         40,
         0,
         false,
         {},
         -1,
         {{me, "不一定要刚好八杯，成年人每天大约需要1500到1700毫升水，饮食里也有水分。口渴了就喝，小口慢饮最好。", 38,
           false, 5}},
         {"我平时不太爱喝水，一天大概只喝两杯。"}},
        {"10005",
         "10303",
         "手机上有什么好用的记账软件？",
         "想找一个简单、没有广告的。",
         60,
         0,
         false,
         {},
         -1,
         {{me, "我在用手机自带的备忘录加表格，简单够用；想要图表统计的话可以试试一些专门的记账应用。", 58, false, 3},
          {"10010", "选能自动分类、能导出数据的，坚持记才是关键。", 55, false, 7}}},
        {"10006",
         "10603",
         "跑步膝盖疼还能继续跑吗？",
         "最近每天跑五公里，膝盖外侧有点疼。",
         3,
         0,
         false,
         {},
         4,
         {{me, "膝盖外侧疼可能是髂胫束综合征，先停跑几天，多做拉伸和臀部力量训练，疼痛持续的话一定要去医院看看。", 2.5,
           false, 2},
          {"10003", "换一双缓震好一点的跑鞋也有帮助。", 1.5, false, 1}}},
        {"10007",
         "10502",
         "为什么古代的皇帝自称“朕”？",
         "",
         90,
         0,
         false,
         {},
         9,
         {{me, "“朕”在先秦时是普通人的自称，意思就是“我”。秦始皇统一六国后规定只有皇帝才能自称“朕”，以后历代沿用。", 88,
           true, 14}}},
        {"10008",
         "10901",
         "为什么月亮总是同一面朝着地球？",
         "",
         120,
         0,
         false,
         {},
         -1,
         {{me,
           "因为潮汐锁定：月球自转一周的时间正好等于绕地球公转一周的时间，所以总是同一面朝向我们。",
           118,
           false,
           10,
           {},
           {},
           {{"10008", "回答得很准确！", 110}}}}},
        {"10009",
         "1020201",
         "“I'm fine, thank you”真的过时了吗？",
         "",
         140,
         0,
         false,
         {},
         10,
         {{me, "不算过时，只是比较正式。日常也可以说“Pretty good”或者“Not bad”。", 138, false, 6},
          {"10003", "语言没有对错，说出来对方能听懂最重要。", 130, false, 2}}},
        {"10010",
         "10802",
         "第一次面试应该注意什么？",
         "下周有人生第一场面试，很紧张。",
         180,
         0,
         false,
         {},
         5,
         {{me, "提前了解公司和岗位，准备好自我介绍；面试时说话慢一点，不会的问题诚实回答，最后可以问问团队的情况。",
           178, false, 12}}},
        {"10002",
         "10401",
         "冬天去哈尔滨看冰雪大世界要准备什么？",
         "",
         220,
         0,
         false,
         {"yvphoto_icecastle.png"},
         -1,
         {{me,
           "一定要穿厚羽绒服、雪地靴，戴帽子手套，手机容易冻关机，记得带充电宝放在贴身口袋里。",
           218,
           false,
           8,
           {},
           {{"10002", true, "需要带暖宝宝吗？", 217}}},
          {"10006", "晚上去看冰灯最漂亮，建议下午四点以后入园。", 210, false, 5}}},
        {"10003", "11001", "有哪些适合全家一起看的电影？", "周末想和爸妈、孩子一起看电影。", 2, 0, false, {}, 7, {}},
        {"10004",
         "10101",
         "南方人第一次去北京，必吃的小吃有哪些？",
         "下周去北京出差，想尝尝地道的小吃。",
         1,
         5,
         false,
         {},
         8,
         {}},
        {"10005",
         "10301",
         "手机进水了第一时间应该怎么处理？",
         "刚才手机掉进水里了，已经捞出来了！",
         12,
         0,
         false,
         {},
         6,
         {{"10002", "马上关机，不要充电，擦干表面后放在通风处晾干至少一天，千万别用吹风机热风吹。", 11.5, false, 6}},
         {},
         false,
         true},
        {"10006",
         "10902",
         "为什么秋天树叶会变黄？",
         "",
         30,
         0,
         false,
         {"yvphoto_yellowleaves.png"},
         -1,
         {{"10008",
           "树叶里有叶绿素和胡萝卜素等色素。秋天气温降低，叶绿素分解得比合成的快，黄色的胡萝卜素就显露出来了。",
           29,
           true,
           9,
           {},
           {{"10008", false, "变红的叶子则是因为生成了花青素。", 28}}}}},
        {"10008",
         "11002",
         "零基础学吉他要多久才能弹唱？",
         "",
         36,
         0,
         false,
         {},
         -1,
         {{"10003", "每天练习半小时，一般两三个月可以弹唱简单的歌曲，关键是先把几个常用和弦练熟。", 35, false, 4}}},
        {"10009",
         "10203",
         "考研英语作文有什么万能模板吗？",
         "离考试还有两个月，作文一直是弱项。",
         4,
         15,
         false,
         {},
         -1,
         {},
         {"主要是大作文不知道怎么写。"}},
        {"10010",
         "10801",
         "货币基金和银行定期哪个更划算？",
         "",
         6,
         0,
         false,
         {},
         -1,
         {{me, "加微信带你赚钱，稳赚不赔！", 5.5, false, 0, {}, {}, {}, false, "", true},
          {"10005", "货币基金随存随取，收益和一年定期差不多；定期收益固定但提前取会损失利息，看你需不需要流动性。", 5,
           false, 3}}},
        {"10002",
         "10102",
         "租的房子怎么布置更温馨？",
         "",
         15,
         0,
         false,
         {"yvphoto_room.png", "yvphoto_plant.png"},
         1,
         {{"10004", "换个暖色的灯泡、铺一块地毯、养几盆绿植，花不了多少钱，房间立刻温馨很多。", 14, false, 7}}},
        {"10003",
         "10503",
         "成年人练字从楷书还是行书开始？",
         "",
         80,
         0,
         false,
         {},
         7,
         {{"10007", "建议先练楷书打好基础，半年以后再过渡到行楷。", 78, false, 5}}},
        {"10004",
         "10702",
         "和父母观念不同经常吵架怎么办？",
         "",
         26,
         0,
         true,
         {},
         -1,
         {{"10009", "试着先听完父母的想法，再说自己的理由；有些事情不必争输赢，找到双方都能接受的做法就好。", 24, false,
           8}}},
        {"10007",
         "10601",
         "越位规则怎么理解最简单？",
         "",
         45,
         0,
         false,
         {},
         -1,
         {{"10006",
           "传球的那一刻，进攻球员比倒数第二名防守球员更靠近对方球门，并且参与了进攻，就是越位。",
           44,
           true,
           6,
           {},
           {{"10007", true, "在本方半场接球也算越位吗？", 43}, {"10006", false, "不算，在本方半场不存在越位。", 42}}}}},
        {"10002",
         "11003",
         "有什么适合和朋友一起玩的桌游？",
         "",
         55,
         0,
         false,
         {},
         -1,
         {{"10005",
           "人少可以玩卡坦岛、璀璨宝石，人多可以玩狼人杀、谁是卧底。",
           54,
           false,
           3,
           {},
           {},
           {},
           false,
           "team1"}}},
        // 33..: more about the Great Wall and what can be seen from space, older than the demo
        // user's question on it, so that its related questions are about it too.
        {"10008",
         "10901",
         "从国际空间站上用肉眼能看到哪些建筑？",
         "听说宇航员在太空拍了很多城市夜景，肉眼到底能看到什么？",
         430,
         0,
         false,
         {},
         -1,
         {{"10007", "白天能看到大型机场、港口和水库的轮廓，夜里城市的灯光最明显；像长城这样窄的建筑几乎看不到。", 428,
           false, 6}}},
        {"10004",
         "10401",
         "八达岭长城和慕田峪长城哪个更值得去？",
         "周末想带父母去爬长城，希望人少一点、风景好一点。",
         460,
         0,
         false,
         {},
         -1,
         {{"10006", "慕田峪人少、植被好，还有缆车上下，适合带父母；八达岭交通方便，但节假日人特别多。", 458, false,
           5}}},
        {"10009",
         "10502",
         "长城一共有多长？",
         "",
         520,
         0,
         false,
         {},
         -1,
         {{"10007", "按国家文物局公布的测量结果，历代长城总长约21196千米，其中明长城约8851千米。", 518, true, 9}}},
        {"10002",
         "10901",
         "在月球上能看到地球上的长城吗？",
         "",
         600,
         0,
         false,
         {},
         -1,
         {{"10008", "不能。月球离地球约38万千米，在那里只能大致分辨大陆和云，几米宽的长城完全看不到。", 598, false,
           7}}},
    };

    // The users who agree with seeded answers, taken from the front. The demo user is not among
    // them, nor are the two service accounts.
    const std::vector<std::string> agreePool = {"10002", "10003", "10004", "10005", "10006",
                                                "10007", "10008", "10009", "10010"};
    // The ids by position: qids[i] belongs to row i of the list, and aidsOf[i][k] to its answer k.
    std::vector<std::string> qids;
    std::vector<std::vector<std::string>> aidsOf;
    // Remembered so that the numbers given out in the loop can be dealt out again by time
    // afterwards.
    const int64_t firstHid = s.nextHid;
    for (auto& q : qs) {
        Question question;
        question.id = newId("2");
        question.uid = q.uid;
        question.title = q.title;
        question.content = q.content;
        question.categoryId = q.category;
        question.anonymous = q.anonymous;
        question.score = q.score;
        question.time = at(q.hoursAgo);
        question.images = q.images;
        question.place = placeAt(q.place);
        question.urgent = q.urgent;
        // Computed as 30 + ((hours * 3) % 500), with whole hours: 30 hours give 120 views and 200
        // hours give 130. The result lies between 30 and 529.
        question.pv = 30 + static_cast<int64_t>(q.hoursAgo) * 3 % 500;
        // A provisional number that mainly reserves a place: the block after this loop replaces
        // it.
        question.hid = s.nextHid++;
        // The audit gets an id of its own, with its own prefix, apart from the question's id.
        if (q.auditFailed) {
            question.auditFailed = true;
            question.auditId = newId("9");
        }
        // The first supplement comes half an hour after the question and each further one an hour
        // later: for a question asked 30 hours ago, 29.5 and then 28.5 hours ago.
        for (size_t i = 0; i < q.supplements.size(); ++i)
            question.supplements.push_back({newId("8"), q.supplements[i], at(q.hoursAgo - 0.5 - i), {}});
        std::vector<std::string> aids;
        // Answers are stored beside the questions, not inside them. The question keeps only their
        // ids, and each answer keeps its question's id.
        for (auto& a : q.answers) {
            Answer ans;
            ans.id = newId("3");
            ans.qid = question.id;
            ans.uid = a.uid;
            ans.content = a.content;
            ans.time = at(a.hoursAgo);
            ans.selected = a.selected;
            ans.images = a.images;
            ans.anonymous = a.anonymous;
            ans.teamId = a.team;
            ans.hid = s.nextHid++;
            // Judged by the number in the row, not by the list filled below, which cannot reach 15
            // entries from a pool of nine.
            ans.elite = a.agrees >= 15;
            if (a.auditFailed) {
                ans.auditFailed = true;
                ans.auditId = newId("9");
            }
            // Takes the first users of the pool but not the author, who is skipped without a
            // replacement: 2 agrees on an answer by 10002 leave only 10003, and 12 on one by 10003
            // leave eight users.
            for (int k = 0; k < a.agrees && k < static_cast<int>(agreePool.size()); ++k)
                if (agreePool[k] != a.uid) ans.agreed.push_back(agreePool[k]);
            // The follow-ups keep the order of the row, since the messages below name them by
            // position.
            for (auto& f : a.followUps)
                ans.followUps.push_back({newId("7"), f.uid, f.content, f.ask, false, at(f.hoursAgo), {}, {}});
            for (auto& c : a.comments) {
                Comment cm{newId("4"), c.uid, c.content, at(c.hoursAgo), {}};
                // Only comments already added can be replied to, because the index is checked
                // against the list as it stands. With -1, or an index not reached yet, the thread
                // stays empty.
                if (c.replyTo >= 0 && c.replyTo < static_cast<int>(ans.comments.size())) {
                    // A thread lists the ids of the comments above, outermost first: the parent's
                    // own thread and then the parent. A reply to a first-level comment holds one
                    // id, and a reply to that reply would hold two.
                    cm.thread = ans.comments[c.replyTo].thread;
                    cm.thread.push_back(ans.comments[c.replyTo].id);
                }
                ans.comments.push_back(cm);
            }
            // A single selected answer is enough to mark the question as solved.
            if (a.selected) question.solved = true;
            // An answer that failed the audit is left out here but is still stored and still
            // counted in `aids`, so the message about its failure can name it. Positions in aidsOf
            // may therefore differ from those in question.answers.
            if (!ans.auditFailed) question.answers.push_back(ans.id);
            aids.push_back(ans.id);
            s.answers[ans.id] = ans;
        }
        qids.push_back(question.id);
        aidsOf.push_back(aids);
        // Stored last, once the question has all its answer ids; what the map receives is a copy.
        s.questions[question.id] = question;
    }
    // The history lists run newest first by this number, so the seeded questions and answers are
    // numbered in the order of their times, not in the order they are listed above.
    {
        // Each time is paired with a pointer to the number inside the stored record, so the loop
        // at the end writes straight into the state. No question or answer may be added or removed
        // while these pointers are in use.
        std::vector<std::pair<int64_t, int64_t*>> byTime;
        for (auto& [id, q] : s.questions)
            if (q.hid >= firstHid) byTime.emplace_back(q.time, &q.hid);
        for (auto& [id, a] : s.answers)
            if (a.hid >= firstHid) byTime.emplace_back(a.time, &a.hid);
        // Compares the times alone. Comparing whole pairs would settle equal times by memory
        // address; the stable sort instead keeps them in the order collected, questions before
        // answers.
        std::stable_sort(byTime.begin(), byTime.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        // Deals the same numbers out again from the oldest record to the newest, so s.nextHid
        // stays right without being touched. Three records that held 5, 6 and 7 would hold 5, 6
        // and 7 again, in order of time.
        int64_t hid = firstHid;
        // Within this loop `at` is the pointer to a record's number and hides the time function of
        // the same name.
        for (auto& [time, at] : byTime) *at = hid++;
    }

    // ---- messages of the demo user: one of every kind, and a few more answers ---------------
    auto msg = [&](const std::string& uid, const std::string& type, double hoursAgo, bool read,
                   std::vector<std::string> mqids, std::vector<std::string> maids, const std::string& agreeUid = "") {
        // Messages are added in the order of the calls, which is not strictly the order of their
        // times.
        Message m;
        m.id = newId("5");
        m.uid = uid;
        m.type = type;
        m.time = at(hoursAgo);
        m.read = read;
        m.qids = std::move(mqids);
        m.aids = std::move(maids);
        // Only messages about an agreement name a user here; the agreement then gets the same time
        // as the message.
        if (!agreeUid.empty()) {
            m.agreeUid = agreeUid;
            m.agreeTime = m.time;
        }
        s.messages.push_back(m);
    };
    // These three turn positions in the question list into ids. The positions are not checked, so
    // a wrong one reads outside a list.
    auto q = [&](int i) { return qids[i]; };
    auto a = [&](int i, int k) { return aidsOf[i][k]; };
    // Reads the stored answer, so it works only after the loop above has filled s.answers.
    auto fu = [&](int i, int k, int f) { return s.answers[a(i, k)].followUps[f].id; };
    // Follow-ups stand in a message as a question or answer record of their own id.
    msg(me, "got_answer", 4, false, {q(2)}, {a(2, 0)});
    // 10005 is one of the four users whom the loop above gave this answer as agreeing, so the
    // message and the answer tell the same story. The time lies after the answer's, 7 hours ago.
    msg(me, "answer_agreed", 6.5, false, {q(12)}, {a(12, 0)}, "10005");
    msg(me, "got_question", 0.9, false, {q(23)}, {});
    msg(me, "q_audit_failed", 19.5, false, {q(11)}, {});
    // Names the answer that failed its audit, which is found through aidsOf although the question
    // does not list it.
    msg(me, "a_audit_failed", 5.2, false, {q(28)}, {a(28, 0)});
    msg(me, "answer_adopted", 18.5, false, {q(13)}, {a(13, 0)});
    // This kind and the next refer to no question or answer, so both lists are empty.
    msg(me, "got_a7bonus", 12, false, {}, {});
    msg(me, "wxlisten_invited", 24, false, {}, {});
    msg(me, "got_answer", 24.5, true, {q(0)}, {a(0, 1)});
    // A further exchange carries two ids in each list: the question with the asker's follow-up,
    // and the answer with the reply to it.
    msg(me, "answered_again", 25.9, true, {q(0), fu(0, 0, 0)}, {a(0, 0), fu(0, 0, 1)});
    msg(me, "got_answer", 27.9, true, {q(0)}, {a(0, 0)});
    msg(me, "q_supplemented", 37, true, {q(14)}, {});
    msg(me, "got_answer", 44.9, true, {q(1)}, {a(1, 1)});
    msg(me, "got_answer", 47.9, true, {q(1)}, {a(1, 0)});
    msg(me, "new_question", 1.9, true, {q(22)}, {});
    msg(me, "supplement_q", 3.9, true, {q(27)}, {});
    msg(me, "new_answer", 11.4, true, {q(24)}, {a(24, 0)});
    msg(me, "adopt_answer", 28.9, true, {q(25)}, {a(25, 0)});
    // The rows of the followed questions take their actor from a question record, their picture
    // from a question or an answer record: the follow-up of whoever acted stands in that place.
    msg(me, "answer_more", 27.9, true, {q(25), fu(25, 0, 0)}, {a(25, 0), fu(25, 0, 0)});
    msg(me, "ask_again", 42.9, true, {q(32), fu(32, 0, 0)}, {a(32, 0), fu(32, 0, 0)});
    // Here both places in the question list are taken by follow-ups, the reply first and then what
    // it replies to; the question's own id is not in the message.
    msg(me, "answer_again", 41.9, true, {fu(32, 0, 1), fu(32, 0, 0)}, {a(32, 0), fu(32, 0, 1)});
    msg(me, "answer_agreed", 60, true, {q(20)}, {a(20, 0)}, "10010");
    msg(me, "answer_adopted", 87, true, {q(17)}, {a(17, 0)});
    msg(me, "answered_more", 95.9, true, {q(4)}, {a(4, 0), fu(4, 0, 1)});
    msg(me, "asked_again", 216.9, true, {q(21)}, {a(21, 0), fu(21, 0, 0)});
    msg(me, "question_restored", 300, true, {q(8)}, {});
    msg(me, "answer_restored", 56, true, {q(15)}, {a(15, 0)});
    // Deleted items no longer exist: the message keeps what was said.
    msg(me, "question_deleted", 330, true, {"2000999"}, {});
    // The question still exists and is named by its position, while the answer's id is made up.
    // newId writes its number without leading zeros, so it cannot produce this id, nor the
    // question's id in the call before.
    msg(me, "answer_deleted", 340, true, {q(19)}, {"3000999"});
    // The second demo account gets messages too: the two answers to its question about the noisy
    // fan, one of them from the first account.
    msg("10002", "got_answer", 7, false, {q(12)}, {a(12, 0)});
    msg("10002", "got_answer", 6, false, {q(12)}, {a(12, 1)});

    // ---- favourites of the demo user -------------------------------------------------------
    auto fav = [&](const std::string& type, double hoursAgo) {
        // Fills in what all favourites share. The caller adds the fields of its type (a question
        // id, an article or the lines of a poem) and then stores the result.
        Favorite f;
        f.id = newId("6");
        f.uid = me;
        f.type = type;
        f.time = at(hoursAgo);
        return f;
    };
    // Hours back, raised before each favourite is made, so the list runs from new to old without
    // two equal times: the first question is 4 hours old, the sixteenth 49, the first article 54
    // and the last poem 73.
    double h = 1;
    // Positions in the question list, all of them questions asked by other users.
    for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 29, 30, 31}) {
        auto f = fav("QUESTION", h += 3);
        f.qid = q(i);
        s.favorites.push_back(f);
    }
    for (const char* id : {"8001", "8005", "8009", "8015"}) {
        auto f = fav("ARTICLE", h += 5);
        f.articleId = id;
        // The address repeats the article's id, which articlePage looks up; the two have to name
        // the same article.
        f.url = std::string("/front/view/article?id=") + id;
        s.favorites.push_back(f);
    }
    {
        auto f = fav("POEM", h += 2);
        // Each line's '_' stands before the character that poemPage highlights. Read downwards,
        // these characters give 有问题来悠维, and those of the second poem 春眠不觉.
        f.lines = {"_有约不须愁", "_问君何所思", "_题诗寄远方", "_来去皆随意", "_悠然见南山", "_维舟待月明"};
        f.tags = "友情 五言藏头";
        s.favorites.push_back(f);
        auto g = fav("POEM", h += 2);
        g.lines = {"_春风又绿江南岸", "_眠月听雨到天明", "_不知何处是归程", "_觉来犹在梦中行"};
        g.tags = "七言藏头";
        s.favorites.push_back(g);
    }

    // ---- anniversary red envelopes ----------------------------------------------------------
    s.envelopes.push_back(
        {"lm1001", me, "5", 3, at(50), true, {{"10003", "2", at(49)}, {"10004", "1", at(48)}, {"10006", "2", at(40)}}});
    // The envelopes show different stages: the one above has the three openers it needs, this one
    // has one of five, and the next has none yet. The demo user's cash-out page therefore counts
    // only the first, worth 5.
    s.envelopes.push_back({"lm1002", me, "10", 5, at(20), false, {{"10002", "3", at(18)}}});
    s.envelopes.push_back({"lm1003", me, "2", 2, at(3), false, {}});
    // Belongs to the second demo account and has the first among its openers, so the demo user
    // also appears as a friend who helped.
    s.envelopes.push_back({"lm2001", "10002", "8", 4, at(30), true, {{me, "3", at(29)}, {"10005", "2", at(25)}}});
    return s;
}

}  // namespace demo
