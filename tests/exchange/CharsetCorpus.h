/*
 * Generates random bibliographic records in several character sets and judges how the MARC
 * import's preview decodes them. Maker draws words from the fixed lists with a seeded
 * std::mt19937, keeps the texts each record should show, encodes every subfield with encode() for
 * the record's Kind and packs the fields with marcsamples::rawRecord. files() groups records into
 * files by weighted shares of kinds; judge() writes one file to a temporary directory, previews it
 * through marcimport with textMap(), and compares each row with its record's texts, adding to a
 * Tally per Kind. Every draw goes through the one Maker, so a seed and size give the same files on
 * one standard library.
 */
#pragma once
// Records for judging how the MARC import reads character sets: correct Chinese records in GBK
// (simplified and traditional, with Latin words, acronyms, product names, ASCII and full-width
// punctuation and forms; some whose Chinese is valid UTF-8 too) and foreign records (accented
// Latin, Greek, Cyrillic and Vietnamese in UTF-8; Western European text in ISO 8859-1; Latin
// text with MARC-8's diacritics and special letters), each with the texts it holds, made at
// random from a seed into files of one kind or mixed.
//
// The texts are written here, apart from the code under test; the records byte by byte
// (marcsamples::rawRecord). judge() previews a file as the window does and sorts every record:
// read right or not, named in the preview's list of doubtful records or not.

#include <QStringList>
#include <QTemporaryDir>
#include <random>

#include "MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcImport.h"

namespace charsetcorpus {

// The order of the enumerators is relied on: chinese() compares with <=, so the four Chinese kinds
// must stay first with Chinese8 last among them, and name() indexes its array by the enumerator's
// value, so a new kind needs its label at the same position.
enum class Kind { Simplified, Traditional, ChineseAsUtf8, Chinese8, Utf8Latin, Greek, Cyrillic, Vietnamese, Latin1, Marc8 };
// True for Simplified, Traditional, ChineseAsUtf8 and Chinese8 only, because they are declared
// first.
inline bool chinese(Kind k) { return k <= Kind::Chinese8; }
inline const char* name(Kind k) {
    // One label per enumerator, in declaration order; judge uses them in its log lines and in the
    // list of unnoticed garbling.
    static const char* const names[] = {"GBK simplified", "GBK traditional", "GBK valid as UTF-8", "UTF-8 Chinese", "UTF-8 Latin",
                                        "UTF-8 Greek", "UTF-8 Cyrillic", "UTF-8 Vietnamese", "ISO 8859-1", "MARC-8"};
    return names[int(k)];
}

// The words the records are made of.
inline QStringList split(const char* words) { return QString::fromUtf8(words).split(QLatin1Char('|')); }

// Kept in a function-local static, so the split runs once on first call and the returned reference
// stays valid for the rest of the run, which pick() relies on.
inline const QStringList& simplified() {
    static const QStringList w = split(
        "计算机网络|数据结构|操作系统|程序设计|人工智能|机器学习|深度学习|软件工程|数据库原理|信息安全|中国近代史|"
        "世界经济|现代汉语|古代文学|教育心理学|城市规划|环境保护|临床医学|中医药学|农业技术|机械设计|电子电路|"
        "金融投资|会计基础|统计分析|旅游地理|民俗文化|摄影技巧|实用手册|入门教程|从入门到精通|实战|开发指南|核心技术|"
        "应用开发|权威指南|编程思想|项目实践|案例分析|考试大纲|复习指导|习题集|上册|下册|中文版|简明教程|原理与应用|"
        "基础与实践|设计模式|网络安全|云计算|大数据|物联网|区块链|移动开发|前端开发|游戏设计|图像处理|信号处理|"
        "自动控制|嵌入式系统|单片机|数字电路|微积分|线性代数|概率论|大学物理|有机化学|分子生物学|遗传学|免疫学|"
        "药理学|护理学|心理学|社会学|哲学导论|法律实务|管理学|市场营销|人力资源|财务管理|英语阅读|写作教程|词汇手册|"
        "口语|听力|与|和|的|在|用|学习|技术|方法|研究|实验|教程|指南|手册|系统|应用|基础|高级|图解|精讲|"
        "详解|宝典|全书|丛书|读本|选集|文集|小说|诗歌|散文|故事|人工智能导论|零基础学|编程入门|数据可视化|高性能|"
        "网站开发|操作指南|权威教程|从零开始|实用技巧|经典案例|全攻略|详细图解|学习笔记|开发实战|深入浅出|精通|"
        "快速上手|应用实例|核心编程|源码分析|架构设计|微服务|自然语言处理|计算机视觉|推荐系统|嵌入式开发|物理学|"
        "天文学|生物化学|城市设计|园林景观|中国画|书法|钢琴|吉他|烹饪|养生|健身|育儿|旅行|地图|词典|字典|百科|"
        "年鉴|教材|试题|真题|模拟|高考|考研|公务员|会计师|建造师|注册|认证|培训|手绘|漫画|绘本|童话|寓言|科幻|"
        "悬疑|武侠|言情|历史小说|传记|回忆录|随笔|杂文|评论|研究报告|论文集|白皮书|入门|进阶|实践|及|之|做|学|"
        "玩|写|读");
    return w;
}
// Entries may repeat, and a repeated word is drawn more often by pick(); single characters sit
// beside phrases so titles vary in length.
inline const QStringList& traditional() {
    static const QStringList w = split(
        "計算機網路|資料結構|作業系統|程式設計|人工智慧|機器學習|深度學習|軟體工程|資料庫系統|資訊安全|中國近代史|"
        "世界經濟|現代漢語|古典文學|教育心理學|都市計畫|環境保護|臨床醫學|中醫藥學|農業技術|機械設計|電子電路|"
        "金融投資|會計學|統計分析|旅遊地理|民俗文化|攝影技巧|實用手冊|入門教程|從入門到精通|實戰|開發指南|核心技術|"
        "應用開發|權威指南|程式語言|專案實作|案例分析|考試大綱|複習指導|習題集|上冊|下冊|中文版|簡明教程|原理與應用|"
        "基礎與實踐|設計模式|網路安全|雲端運算|大數據|物聯網|區塊鏈|行動開發|前端開發|遊戲設計|影像處理|訊號處理|"
        "自動控制|嵌入式系統|單晶片|數位電路|微積分|線性代數|機率論|大學物理|有機化學|分子生物學|遺傳學|免疫學|"
        "藥理學|護理學|心理學|社會學|哲學導論|法律實務|管理學|行銷學|人力資源|財務管理|英語閱讀|寫作教程|詞彙手冊|"
        "語言|與|和|學習手冊|輕鬆學|完全攻略|範例|詳解|觀念|圖解|實務|應用|語法|攝影|這本書|專題|寶典|選集|"
        "文集|小說|詩歌|散文|故事|電腦|網頁|書|學|習|語|與|觀|點|攝|錄|體|數|據|庫|人工智慧導論|零基礎學|"
        "程式入門|資料視覺化|高效能|網站開發|操作指南|權威教程|從零開始|實用技巧|經典案例|全攻略|詳細圖解|學習筆記|"
        "開發實戰|深入淺出|精通|快速上手|應用實例|核心程式設計|原始碼分析|架構設計|微服務|自然語言處理|電腦視覺|"
        "推薦系統|嵌入式開發|物理學|天文學|生物化學|都市設計|園林景觀|國畫|書法|鋼琴|吉他|烹飪|養生|健身|育兒|"
        "旅行|地圖|詞典|字典|百科|年鑑|教材|試題|考古題|模擬|學測|研究所|公務員|會計師|認證|培訓|手繪|漫畫|"
        "繪本|童話|寓言|科幻|懸疑|武俠|言情|歷史小說|傳記|回憶錄|隨筆|雜文|評論|研究報告|論文集|白皮書|資訊|"
        "網路|軟體|硬體|記憶體|處理器|顯示卡|的|之|為|從|讀|寫|說|講|練|實|戰");
    return w;
}
// Besides words, the list holds single letters and ASCII symbols such as "+", "#", "/" and ".", so
// Chinese titles carry plain punctuation inside GBK text.
inline const QStringList& latinWords() {
    static const QStringList w = split(
        "iPhone|iPad|Android|Python|Java|C|C++|C#|Go|Rust|JavaScript|"
        "TypeScript|HTML5|CSS3|SQL|MySQL|Oracle|Linux|Unix|Windows|"
        "Office|Excel|Word|PowerPoint|Photoshop|Illustrator|AutoCAD|"
        "MATLAB|SPSS|R|AI|DNA|RNA|PCR|CPU|GPU|USB|Wi-Fi|5G|3D|VR|AR|"
        "IoT|API|Web|App|MBA|GRE|TOEFL|IELTS|ISO|PLC|ARM|STM32|FPGA|"
        "Arduino|Raspberry Pi|Docker|Kubernetes|Spring Boot|Vue|"
        "React|Node.js|Git|Scratch|Minecraft|Kindle|Nikon|Canon|Sony|"
        "iOS|macOS|ChatGPT|SAP|ERP|CRM|LED|LCD|PM2.5|X|A|B|T|K|U|Q|e|"
        "Moutai|ABC|Ubuntu|Kotlin|Swift|Unity|Blender|Maya|Revit|"
        "Xcode|GitHub|Redis|MongoDB|Hadoop|Spark|TensorFlow|PyTorch|"
        "OpenCV|LaTeX|Markdown|Pro|Max|Plus|Lite|Mini|Java EE|"
        "Spring Cloud|Golang|Perl|PHP|Ruby on Rails|Django|Flask|"
        "jQuery|Bootstrap|Angular|Flutter|Dart|Lua|Haskell|Scala|"
        "Erlang|SQLite|PostgreSQL|NoSQL|Elasticsearch|Kafka|RabbitMQ|"
        "Nginx|Apache|Tomcat|JVM|CUDA|OpenGL|DirectX|Vulkan|WebGL|"
        "Three.js|D3.js|Excel VBA|Word 2019|WPS|Visio|Premiere|"
        "After Effects|Final Cut|Logic Pro|Cubase|SketchUp|Rhino|"
        "ZBrush|3ds Max|C4D|UG|CATIA|SolidWorks|ANSYS|ABAQUS|COMSOL|"
        "LabVIEW|Simulink|Multisim|Proteus|Keil|IAR|ESP32|STM8|"
        "MSP430|AVR|PIC|LoRa|ZigBee|NB-IoT|BLE|NFC|RFID|GPS|GIS|CAD|"
        "CAM|CAE|BIM|MES|OA|HR|CEO|KPI|OKR|SWOT|MBTI|EQ|IQ|DIY|XYZ|"
        "OK|4K|HDR|OLED|SSD|RAM|BIOS|DNS|HTTP|TCP/IP|IPv6|VPN|SSL|P|"
        "W|Z|x|y|i");
    return w;
}
// Author names for every Chinese kind, simplified and traditional alike; encode() writes them in
// GBK or UTF-8 like the rest of the record.
inline const QStringList& chineseNames() {
    static const QStringList w = split(
        "王小明|李华|张伟|刘洋|陈静|杨帆|赵敏|黄磊|周杰|吴迪|林志伟|陈晓明|黄国华|郑美玲|蔡宗翰|許文彬|張家豪|"
        "李淑芬|马丽|胡军|郭敬明|韩寒|余华|莫言|刘慈欣|王小波|張愛玲|白先勇|龍應台|三毛|金庸|古龍|瓊瑤|席慕蓉|"
        "吳念真|蔣勳");
    return w;
}
// Appended to a name by author(); one entry holds a full-width semicolon and a second role, giving
// an author text with punctuation inside.
inline const QStringList& roles() { static const QStringList w = split("著|编著|主编|译|编|著；李军译|編著|譯|著譯|合著"); return w; }
// Publishers for the 210$c of Chinese records; a few are pure ASCII, so some GBK records carry a
// publisher text with no Chinese at all.
inline const QStringList& publishers() {
    static const QStringList w = split(
        "人民邮电出版社|清华大学出版社|机械工业出版社|电子工业出版社|高等教育出版社|科学出版社|中华书局|商务印书馆|"
        "碁峰資訊|旗標出版|博碩文化|聯經出版|遠流出版|時報文化|天瓏書局|松崗資產管理|人民文学出版社|上海译文出版社|"
        "O'Reilly|北京大学出版社|中信出版社|浙江人民出版社|南海出版公司|长江文艺出版社|湖南文艺出版社|皇冠文化|"
        "大塊文化|圓神出版|三民書局|五南圖書|麥田出版|商周出版|Packt|Apress|Wiley");
    return w;
}
// UTF-8 text from Europe and beyond; the ones ISO 8859-1 holds are the Latin-1 records too.
inline const QStringList& latinTitles() {
    // The pool for Utf8Latin, for Latin1 (each draw filtered by fitsLatin1) and, joined with the
    // Vietnamese list, for Marc8 (filtered by marc8 returning nothing); entries outside Latin-1
    // are simply redrawn by the kinds that cannot write them.
    static const QStringList w = split(
        "La vita è bella|O que é isso|Tu es à Paris|Ella está aquí|"
        "Ó mar salgado|Les misérables|Cien años de soledad|"
        "À la recherche du temps perdu|Größe und Macht|"
        "Lições de português|Über die Freiheit|Der Zauberberg|"
        "Die Blechtrommel|L'étranger|Le Petit Prince|"
        "Crónica de una muerte anunciada|"
        "El amor en los tiempos del cólera|"
        "Memórias póstumas de Brás Cubas|Os Lusíadas|"
        "Il nome della rosa|Se questo è un uomo|La coscienza di Zeno|"
        "Cuore di cane|Niños héroes|Año nuevo|Canción de cuna|"
        "Pequeña historia|Ensaio sobre a cegueira|A mão e a luva|"
        "Fröken Julia|Människor och öden|Sjálfstætt fólk|"
        "Kalevala ja Väinämöinen|Sofies verden|Brødrene Løvehjerte|"
        "Niels Lyhne|Economía política|Política exterior|"
        "Histoire de la littérature française|"
        "Introducción a la filosofía|Física cuántica|Pan Tadeusz|"
        "Lalka i Łódź|Zbrodnia i kara w Krakowie|Dobrý voják Švejk|"
        "Babička|Osudy dobrého vojáka|Egri csillagok|"
        "Az ember tragédiája|İnce Memed|Kürk Mantolu Madonna|"
        "Şeker Portakalı|Luceafărul|Ion și Maria|Na Drini ćuprija|"
        "Derviš i smrt|Ţara de dincolo de negură|Hawaiʻi nei|"
        "Qurʼān studies|Kr̥ṣṇa and Rādhā|Gabriel García Márquez|"
        "José Saramago|Antonín Dvořák|Jan Łukasiewicz|Hans Müller|"
        "Günter Grass|François Mauriac|Camilo José Cela|"
        "Miguel Ángel Asturias|Jorge Luis Borges|Fernando Pessoa|"
        "Halldór Laxness|Selma Lagerlöf|Søren Kierkegaard|Pál Erdős|"
        "Ayşe Çelik|Mihai Eminescu|Ivo Andrić|Bohumil Hrabal|"
        "Czesław Miłosz|Wisława Szymborska|café|élève|naïve|façade|"
        "coöperation|señor|mañana|pingüino|Straße|Mädchen|Fußball|"
        "Ærø|Øresund|Åland|école|déjà vu|crème brûlée|São Paulo|"
        "Bogotá|Zürich|Köln|München|Malmö|Göteborg|Tromsø|Reykjavík|"
        "Kraków|Poznań|Brno|Plzeň|Košice|Győr|Pécs|İstanbul|Iași|"
        "ÉCOLE NORMALE|ÉDITIONS DU SEUIL|Éditions Gallimard|"
        "Suhrkamp Verlag|Alfaguara|Editorial Anagrama|"
        "Companhia das Letras|Wydawnictwo Literackie|"
        "Nakladatelství Odeon|Akadémiai Kiadó|Yapı Kredi Yayınları|"
        "Gyldendal|Bonniers förlag|Otava|Forlaget Ørnen|Mondadori|"
        "Feltrinelli|Presses Universitaires de France|"
        "Fondo de Cultura Económica|Éditions de Minuit|"
        "Verlag C. H. Beck|Le Rouge et le Noir|Madame Bovary|"
        "L'Écume des jours|Mémoires d'Hadrien|La Peste|Germinal|"
        "Le Père Goriot|Les Fleurs du mal|Candide ou l'Optimisme|"
        "Don Quijote de la Mancha|La casa de los espíritus|Rayuela|"
        "Pedro Páramo|Niebla|La Regenta|O Alienista|Dom Casmurro|"
        "Grande Sertão: Veredas|A Cidade e as Serras|Il Gattopardo|"
        "I promessi sposi|Divina Commedia|Il barone rampante|"
        "La luna e i falò|Die Verwandlung|Der Prozeß|"
        "Faust: Der Tragödie erster Teil|"
        "Die Leiden des jungen Werthers|Buddenbrooks|Der Steppenwolf|"
        "Effi Briest|Mutter Courage und ihre Kinder|"
        "Nils Holgerssons underbara resa|Röda rummet|Sult|"
        "Pippi Långstrump|Frøken Smillas fornemmelse for sne|"
        "Kristin Lavransdatter|Seitsemän veljestä|Tuntematon sotilas|"
        "Quo vadis|Ferdydurke|Solaris|Przedwiośnie|Válka s mloky|"
        "Nesnesitelná lehkost bytí|Saturnin|A Pál utcai fiúk|"
        "Sorstalanság|Tüskevár|Saatleri Ayarlama Enstitüsü|"
        "Benim Adım Kırmızı|Tutunamayanlar|Baltagul|Enigma Otiliei|"
        "Moromeții|Cartea șoaptelor|Grădina|Prokleta avlija|Seobe|"
        "Émile Zola|Honoré de Balzac|Gustave Flaubert|Albert Camus|"
        "Marguerite Yourcenar|Boris Vian|"
        "Miguel de Cervantes Saavedra|Isabel Allende|Julio Cortázar|"
        "Juan Rulfo|Miguel de Unamuno|Machado de Assis|"
        "João Guimarães Rosa|Eça de Queirós|"
        "Giuseppe Tomasi di Lampedusa|Alessandro Manzoni|"
        "Dante Alighieri|Italo Calvino|Cesare Pavese|Franz Kafka|"
        "Johann Wolfgang von Goethe|Thomas Mann|Hermann Hesse|"
        "Theodor Fontane|Bertolt Brecht|Astrid Lindgren|"
        "August Strindberg|Knut Hamsun|Peter Høeg|Sigrid Undset|"
        "Aleksis Kivi|Väinö Linna|Henryk Sienkiewicz|"
        "Witold Gombrowicz|Stanisław Lem|Stefan Żeromski|Karel Čapek|"
        "Milan Kundera|Ferenc Molnár|Imre Kertész|"
        "Ahmet Hamdi Tanpınar|Orhan Pamuk|Oğuz Atay|Mihail Sadoveanu|"
        "George Călinescu|Marin Preda|Mircea Cărtărescu|"
        "Meša Selimović|Miloš Crnjanski|Éditions Flammarion|"
        "Éditions Robert Laffont|Plaza & Janés|Cátedra|Editora Globo|"
        "Einaudi|Adelphi|Rowohlt|Fischer Verlag|"
        "Wahlström & Widstrand|Cappelen Damm|WSOY|"
        "Państwowy Instytut Wydawniczy|Československý spisovatel|"
        "Magvető|İletişim Yayınları|Editura Humanitas|Prosveta|è|é|à|"
        "ò|qualità|perché|così|città|più|già|ça|où|là|même|très|"
        "après|été|né|année|español|niño|corazón|canción|nación|são|"
        "não|irmã|coração|lição|für|über|schön|Bücher|grün|Å|på|här|"
        "där|också|även|båt|øl|søster");
    return w;
}
// Greek text for titles and authors of Kind::Greek; mixed case, accents and final sigma all
// appear.
inline const QStringList& greekTitles() {
    static const QStringList w = split(
        "μέλι και γάλα|Η ζωή είναι ωραία|Ιστορία της Ελλάδας|"
        "ΕΛΛΗΝΙΚΗ ΓΛΩΣΣΑ|Οδύσσεια|φιλοσοφία|Αθήνα|Καζαντζάκης|"
        "Ο Καπετάν Μιχάλης|Βίος και πολιτεία του Αλέξη Ζορμπά|"
        "Εκδόσεις Κέδρος|Νίκος Καζαντζάκης|Γιώργος Σεφέρης|"
        "Οδυσσέας Ελύτης|Κωνσταντίνος Καβάφης|και|η|ο|με|για|από|το|"
        "ένα|νέα|δέκα|μια|ελιά|γάλα|λάδι|καλή|αγάπη|θάλασσα|ήλιος|"
        "λίθος|Θεσσαλονίκη|Κρήτη|Εκδόσεις Ίκαρος|Η Φόνισσα|Ζορμπάς|"
        "Το τρίτο στεφάνι|Αλέξανδρος Παπαδιαμάντης|Κώστας Ταχτσής|"
        "Ιλιάδα|Ποιήματα|Ελληνική ιστορία|Εκδόσεις Πατάκη|Μεταίχμιο|"
        "Ψυχολογία|Μαθηματικά|Γεωγραφία|Φυσική|αγάπη και θάνατος|"
        "το νησί|η μητέρα|ο πατέρας|καλημέρα|ευχαριστώ|δημοκρατία|"
        "φιλοξενία|Ελευθερία ή θάνατος|γη|μέλι|λίμνη|ίδια|καλά|λέξη|"
        "δίκαιο|ιδέα|κανένα");
    return w;
}
// Russian, Ukrainian, Bulgarian and Serbian text, including guillemets and ё, used for
// Kind::Cyrillic titles and authors.
inline const QStringList& cyrillicTitles() {
    static const QStringList w = split(
        "водка|Война и мир|Преступление и наказание|"
        "Мастер и Маргарита|История России|МОСКВА|Українська мова|"
        "Київ|Български език|Београд|Толстой Лев Николаевич|"
        "Издательство «Наука»|Санкт-Петербург|Наука|Мир|книга|дом|"
        "лес|код|Анна Каренина|Идиот|Бесы|Евгений Онегин|"
        "Достоевский Фёдор Михайлович|Пушкин Александр Сергеевич|"
        "Тихий Дон|Мёртвые души|Отцы и дети|Москва: Прогресс|"
        "Энциклопедия|Кобзар|Тарас Шевченко|Иво Андрић|"
        "На Дрини ћуприја|Под игото|Иван Вазов|Молодая гвардия|"
        "Детская литература|Азбука|Физика|Химия|Обломов|"
        "Герой нашего времени|Доктор Живаго|Собачье сердце|"
        "Двенадцать стульев|Лолита|Ревизор|Вишнёвый сад|Горе от ума|"
        "Гончаров Иван Александрович|Лермонтов Михаил Юрьевич|"
        "Пастернак Борис Леонидович|Булгаков Михаил Афанасьевич|"
        "Ильф и Петров|Набоков|Гоголь|Чехов|Грибоедов|"
        "Советский писатель|Художественная литература|Просвещение|"
        "Эксмо|АСТ|Лесная песня|Леся Українка|Іван Франко|"
        "Захар Беркут|Сеобе|Милош Црњански|математика|биология|"
        "история|география|словарь|грамматика|мое|дело|мило|небо|"
        "вино|лодка|окно|поле|блин|бег");
    return w;
}
// Vietnamese text, dense in stacked marks and horned vowels; wordsOf also hands it to Marc8, which
// is where the horn handling in marc8() is exercised.
inline const QStringList& vietnameseTitles() {
    static const QStringList w = split(
        "Tiếng Việt|Lịch sử Việt Nam|Truyện Kiều|Nguyễn Du|Hà Nội|"
        "Nhà xuất bản Giáo dục|Văn học|Người|Sài Gòn|được|Đà Nẵng|"
        "Số đỏ|Vũ Trọng Phụng|Dế Mèn phiêu lưu ký|Tô Hoài|"
        "Nhà xuất bản Trẻ|Nỗi buồn chiến tranh|Bảo Ninh|Chí Phèo|"
        "Nam Cao|Thơ Hồ Xuân Hương|Từ điển tiếng Việt|Địa lý|"
        "Toán học|Ngữ văn|Khoa học tự nhiên|Huế|Cần Thơ|"
        "Nguyễn Nhật Ánh|Tôi thấy hoa vàng trên cỏ xanh|"
        "Những ngày thơ ấu|Nguyên Hồng|Tắt đèn|Ngô Tất Tố|Vợ nhặt|"
        "Kim Lân|Gió lạnh đầu mùa|Thạch Lam|Mùa lá rụng trong vườn|"
        "Ma Văn Kháng|Cánh đồng bất tận|Nguyễn Ngọc Tư|"
        "Nhà xuất bản Kim Đồng|Nhà xuất bản Hội Nhà văn|Tiểu thuyết|"
        "Truyện ngắn|Thơ|Lịch sử thế giới|Kinh tế học|Tâm lý học|"
        "Sinh học|Vật lý|Hóa học");
    return w;
}
// Publishers for Greek, Cyrillic and Vietnamese records; foreign() draws from it in any script, so
// a Greek record may carry a Cyrillic or Latin publisher, all still in UTF-8.
inline const QStringList& foreignPublishers() {
    static const QStringList w = split(
        "Gallimard|Éditions du Seuil|Suhrkamp Verlag|Alfaguara|"
        "Mondadori|Feltrinelli|Akadémiai Kiadó|Gyldendal|Otava|"
        "Penguin|Vintage|Издательство «Наука»|Прогресс|"
        "Εκδόσεις Κέδρος|Nhà xuất bản Trẻ|Nhà xuất bản Văn học|"
        "Wydawnictwo Znak|Odeon|Bonniers|Éditions Flammarion|Einaudi|"
        "Adelphi|Rowohlt|Magvető|WSOY|Эксмо|Просвещение|"
        "Εκδόσεις Πατάκη|Μεταίχμιο|Nhà xuất bản Kim Đồng|Cátedra|"
        "Prosveta");
    return w;
}

// MARC-8: the diacritic (before its letter) of each combining mark NFD gives, and the special letters.
inline QByteArray marc8(const QString& text) {
    // Each combining mark NFD splits off, keyed by code point, to the one byte MARC-8 writes
    // before the base letter; a mark missing from this table makes the whole text unwritable.
    static const QHash<char32_t, char> marks = {
        {0x0309, '\xE0'}, {0x0300, '\xE1'}, {0x0301, '\xE2'}, {0x0302, '\xE3'}, {0x0303, '\xE4'}, {0x0304, '\xE5'}, {0x0306, '\xE6'},
        {0x0307, '\xE7'}, {0x0308, '\xE8'}, {0x030C, '\xE9'}, {0x030A, '\xEA'}, {0x030B, '\xEE'}, {0x0327, '\xF0'}, {0x0328, '\xF1'},
        {0x0323, '\xF2'}, {0x0324, '\xF3'}, {0x0325, '\xF4'}, {0x0326, '\xF7'}};
    // Letters NFD leaves whole that MARC-8 writes as a single byte of their own instead of a base
    // plus mark.
    static const QHash<char32_t, char> letters = {
        {U'Ł', '\xA1'}, {U'Ø', '\xA2'}, {U'Đ', '\xA3'}, {U'Þ', '\xA4'}, {U'Æ', '\xA5'}, {U'Œ', '\xA6'}, {U'ʼ', '\xAE'}, {U'ʻ', '\xB0'},
        {U'ł', '\xB1'}, {U'ø', '\xB2'}, {U'đ', '\xB3'}, {U'þ', '\xB4'}, {U'æ', '\xB5'}, {U'œ', '\xB6'}, {U'ı', '\xB8'}, {U'ð', '\xBA'},
        {U'ß', '\xC7'}};
    QByteArray out;
    // NFD first, so a precomposed letter such as "é" becomes 'e' plus a combining mark and one
    // table of marks covers every accented letter; toUcs4 gives whole code points, so nothing is
    // split into surrogates.
    const QList<uint> cps = text.normalized(QString::NormalizationForm_D).toUcs4();
    // i moves inside the loop: once for the base, then once for each non-spacing mark that follows
    // it.
    for (qsizetype i = 0; i < cps.size();) {
        char32_t base = cps[i++];
        // Marks are gathered apart because MARC-8 puts them before their letter while Unicode puts
        // them after; for "é" the output is the mark's byte, then 'e'.
        QByteArray before;
        // Only non-spacing marks attach to the base; any other character ends the run and becomes
        // the next base.
        for (; i < cps.size() && QChar::category(char32_t(cps[i])) == QChar::Mark_NonSpacing; ++i) {
            if (cps[i] == 0x031B && (base == 'o' || base == 'u' || base == 'O' || base == 'U')) {  // the horn: ơ ư Ơ Ư
                // NFD splits a horned vowel into the plain vowel and the horn, but MARC-8 has
                // horned letters of its own, so the horn is folded into the base rather than
                // written as a mark; "ờ" gives the grave's byte, then the byte of ơ.
                base = base == 'o' ? 0x01A1 : base == 'u' ? 0x01B0 : base == 'O' ? 0x01A0 : 0x01AF;
                continue;
            }
            // Returns an empty array rather than partial bytes; foreign() takes an empty result as
            // "cannot be written" and draws another text.
            if (!marks.contains(char32_t(cps[i]))) return {};
            before += marks[char32_t(cps[i])];
        }
        out += before;
        // ASCII passes through unchanged, so digits, spaces and plain letters need no table.
        if (base < 0x80) out += char(base);
        else if (base == 0x01A1 || base == 0x01B0) out += base == 0x01A1 ? '\xBC' : '\xBD';
        else if (base == 0x01A0 || base == 0x01AF) out += base == 0x01A0 ? '\xAC' : '\xAD';
        else if (letters.contains(base)) out += letters[base];
        else return {};  // not written in MARC-8's Latin
    }
    return out;
}

// Picks a subfield's bytes by kind: the three GBK kinds go through gbk::encode, Latin1 and Marc8
// through their own encoders, and Chinese8 with the four UTF-8 kinds fall to the default as UTF-8.
inline QByteArray encode(const QString& text, Kind k) {
    switch (k) {
    case Kind::Simplified:
    case Kind::Traditional:
    case Kind::ChineseAsUtf8: return gbk::encode(text);
    // Characters above U+00FF would not survive toLatin1, which is why foreign() only hands Latin1
    // texts that pass fitsLatin1.
    case Kind::Latin1: return text.toLatin1();
    case Kind::Marc8: return marc8(text);
    default: return text.toUtf8();
    }
}

// Tests each UTF-16 unit; anything above 0xFF, surrogates included, fails.
inline bool fitsLatin1(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// A record and the texts the preview should show for it: 200$a, 200$f, 210$c.
struct Record {
    // The kind whose encoding every subfield of bytes was written in.
    Kind kind;
    // Always three entries in order title, author, publisher, empty where the record lacks the
    // field; judge compares them whole with the preview's cells.
    QStringList texts;
    // The raw record as rawRecord laid it out, without the CRLF that judge adds between records.
    QByteArray bytes;
};

// Every draw, of words, shapes and numbers inside fields, comes from rng_ in call order, so adding
// or removing a draw shifts every later record made from the same seed.
class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}
    // Uniform over 0 to n-1 inclusive, so number(4) gives 0, 1, 2 or 3; n must be at least 1.
    int number(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Returns a reference into the list, which lives as long as the full expression or, for the
    // static pools, the whole run.
    const QString& pick(const QStringList& l) { return l[number(int(l.size()))]; }

    Record make(Kind k) {
        // The three texts are drawn before the shape, in left-to-right order of the braced list,
        // so every record spends the same draws on texts whatever shape it gets.
        Record r{k, {title(k), author(k), publisher(k)}, {}};
        // Half the records only a title, a quarter with its author, a quarter whole.
        const int shape = number(4);
        if (shape < 2) r.texts[1].clear();
        if (shape < 3) r.texts[2].clear();
        std::vector<std::pair<QByteArray, QByteArray>> fields;
        // A subfield is the 0x1F delimiter, its code and the value in the record's own encoding,
        // so one record never mixes encodings.
        const auto sf = [k](char code, const QString& v) { return QByteArray("\x1f") + code + encode(v, k); };
        // Only whole records get the control and coded fields; their values are ASCII, which every
        // encoding here writes as the same bytes.
        if (shape == 3) {
            fields.push_back({"001", "R" + QByteArray::number(number(1000000))});
            // 10000 + number(89999) gives five digits, 10000 to 99998, in an ISBN-like number; $d
            // is a price in the currency of the kind's family.
            fields.push_back({"010", "  " + sf('a', QStringLiteral("978-7-115-%1-3").arg(10000 + number(89999))) +
                                         sf('d', chinese(k) ? QStringLiteral("CNY%1.00").arg(20 + number(80)) : QStringLiteral("EUR%1").arg(10 + number(40)))});
            fields.push_back({"101", "0 " + sf('a', chinese(k) ? QStringLiteral("chi") : QStringLiteral("fre"))});
        }
        // Indicators "1 " then $a, which every record has; $f follows only when the author was
        // kept.
        QByteArray f200 = "1 " + sf('a', r.texts[0]);
        if (!r.texts[1].isEmpty()) f200 += sf('f', r.texts[1]);
        fields.push_back({"200", f200});
        if (shape == 3) {
            // The city is drawn by family, not by kind, and is not among the texts textMap reads,
            // so whatever its encoding yields is never compared; $c carries the judged publisher.
            fields.push_back({"210", "  " + sf('a', chinese(k) ? pick(split("北京|上海|臺北|香港")) : pick(split("Paris|Roma|Madrid|Lisboa|Berlin|Москва|Αθήνα|Hà Nội"))) +
                                         sf('c', r.texts[2]) + sf('d', QString::number(1980 + number(45)))});
            fields.push_back({"215", "  " + sf('a', chinese(k) ? QStringLiteral("%1页").arg(100 + number(800)) : QStringLiteral("%1 p.").arg(100 + number(800)))});
            fields.push_back({"690", "  " + sf('a', pick(split("TP312|TP393|I247.5|K25|O13|F83|G62|H31")))});
        }
        // The fields go to rawRecord in the order pushed, from 001 to 690.
        r.bytes = marcsamples::rawRecord(fields);
        return r;
    }

private:
    // A Latin word as the Chinese titles hold it: as it is, now and then in full-width forms.
    QString latin() {
        QString w = pick(latinWords());
        // About one draw in twelve turns the word full-width.
        if (number(12) == 0) {
            QString wide;
            // Printable ASCII from 0x21 to 0x7E moves by 0xFEE0 into the full-width forms, so 'A'
            // (0x41) becomes U+FF21; spaces stay ASCII, so a two-word entry keeps an ordinary
            // space.
            for (const QChar c : w) wide += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(c.unicode() + 0xFEE0) : c;
            w = wide;
        }
        return w;
    }
    QString chineseTitle(const QStringList& words) {
        // One word, or two run together half the time.
        const auto cn = [&] {
            QString s = pick(words);
            if (number(2)) s += pick(words);
            return s;
        };
        // The leading "|||" gives three empty parts, so three draws in ten put no separator
        // between the halves.
        const auto gap = [&] { return QString(split("||| |：|:|-|—|·|、|，")[number(10)]); };
        // Nine patterns, each drawn one time in nine, placing Latin words before, after and
        // between Chinese with full-width brackets, quotes and the gap.
        switch (number(9)) {
        case 0: return latin() + cn();
        case 1: return cn() + latin();
        case 2: return latin() + pick(words) + latin();
        case 3: return cn() + latin() + cn();
        case 4: return latin() + gap() + cn() + QStringLiteral("（第%1版）").arg(1 + number(9));
        case 5: return QStringLiteral("《") + cn() + QStringLiteral("》") + latin() + QStringLiteral("版");
        case 6: return cn() + gap() + latin() + QLatin1Char(' ') + latin() + cn();
        case 7: return QString::number(2000 + number(25)) + cn() + QStringLiteral("(") + latin() + QStringLiteral(")");
        default: return cn() + QStringLiteral("：") + latin() + QStringLiteral("“") + cn() + QStringLiteral("”");
        }
    }
    // GBK hanzi whose two bytes are a character of UTF-8 as well, beside Latin words.
    QString chineseAsUtf8() {
        const auto hanzi = [&] {
            // Lead byte from 0xC2 to 0xD7 and trail from 0xA1 to 0xBF: a GBK pair that is also a
            // well-formed two-byte UTF-8 sequence (110xxxxx then 10xxxxxx), so the same bytes read
            // as text either way.
            const char pair[2] = {char(0xC2 + number(0xD7 - 0xC2 + 1)), char(0xA1 + number(0xBF - 0xA1 + 1))};
            // Decoded back through GBK, so the expected text is what the record's bytes mean as
            // GBK.
            return gbk::decode(QByteArrayView(pair, 2));
        };
        QString cn = hanzi();
        // A second hanzi one time in three.
        if (number(3) == 0) cn += hanzi();
        switch (number(4)) {
        case 0: return cn + latin();
        case 1: return latin() + cn;
        case 2: return latin() + QLatin1Char(' ') + cn;
        default: return cn + QLatin1Char(' ') + latin() + QLatin1Char(' ') + latin();
        }
    }
    // Loops until the kind can write the text; UTF-8 kinds keep the first draw, while Latin1 and
    // Marc8 may spend several, each retry consuming draws.
    QString foreign(const QStringList& words, Kind k) {
        for (;;) {
            QString t = pick(words);
            // One time in three a second word joins with a space, one time in four a third with "
            // : ".
            if (number(3) == 0) t += QLatin1Char(' ') + pick(words);
            if (number(4) == 0) t += QStringLiteral(" : ") + pick(words);
            if (k == Kind::Latin1 && !fitsLatin1(t)) continue;
            if (k == Kind::Marc8 && marc8(t).isEmpty()) continue;
            return t;
        }
    }
    // Utf8Latin and Latin1 fall to the default and share latinTitles.
    const QStringList& wordsOf(Kind k) {
        switch (k) {
        case Kind::Greek: return greekTitles();
        case Kind::Cyrillic: return cyrillicTitles();
        case Kind::Vietnamese: return vietnameseTitles();
        case Kind::Marc8: {
            // Built once on first use; Marc8 thus covers the Vietnamese marks and the horned
            // letters besides European accents.
            static const QStringList both = latinTitles() + vietnameseTitles();
            return both;
        }
        default: return latinTitles();
        }
    }
    QString title(Kind k) {
        switch (k) {
        case Kind::Simplified: return chineseTitle(simplified());
        case Kind::Traditional: return chineseTitle(traditional());
        case Kind::ChineseAsUtf8: return chineseAsUtf8();
        // Chinese8 halves between simplified and traditional words, written as UTF-8 by encode().
        case Kind::Chinese8: return chineseTitle(number(2) ? simplified() : traditional());
        default: return foreign(wordsOf(k), k);
        }
    }
    QString author(Kind k) {
        if (chinese(k)) {
            // One Chinese author in four is a Western name with a prefix in parentheses, ASCII
            // inside the GBK text.
            if (number(4) == 0) return QStringLiteral("(美) ") + pick(split("Bruce Eckel|Mark Lutz|Donald E. Knuth|Andrew S. Tanenbaum")) + pick(roles());
            return pick(chineseNames()) + pick(roles());
        }
        // Foreign kinds draw authors from the same pool as their titles.
        return foreign(wordsOf(k), k);
    }
    QString publisher(Kind k) {
        if (chinese(k)) return pick(publishers());
        // Latin-script kinds keep to latinTitles so Latin1 and Marc8 can write their publishers;
        // the other scripts mix from foreignPublishers.
        if (k == Kind::Latin1 || k == Kind::Marc8 || k == Kind::Utf8Latin) return foreign(latinTitles(), k);
        return foreign(foreignPublishers(), k);
    }

    std::mt19937 rng_;
};

// How the records of one kind came out of a preview.
struct Tally {
    int records = 0;
    int listed = 0;          // named among the doubtful records
    int garbled = 0;         // a text not as written
    int garbledUnnamed = 0;  // a text not as written, and the record not named
    // Adds field by field, for totals over several files.
    Tally& operator+=(const Tally& t) {
        records += t.records;
        listed += t.listed;
        garbled += t.garbled;
        garbledUnnamed += t.garbledUnnamed;
        return *this;
    }
};

// The map of the texts a Record holds.
inline marcimport::Map textMap() {
    // Rows 1 to 3 follow the order of Record::texts, so each preview row's cells compare with the
    // texts position by position.
    return {{1, "200", "a", "书籍名称", 80, "书籍名称"}, {2, "200", "f", "作者信息", 80, "作者信息"}, {3, "210", "c", "出版社名", 80, "出版社名"}};
}

// Previews `records` as one file, as the window does, and adds up what became of each kind.
inline void judge(const std::vector<Record>& records, std::map<Kind, Tally>& tallies, QStringList* unnamed = nullptr) {
    QByteArray bytes;
    // CRLF after each record puts line breaks between records, which the reader must pass over.
    for (const Record& r : records) bytes += r.bytes + "\r\n";
    // Declared before file, so the MarcFile is destroyed first and the directory is removed only
    // after it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corpus.iso"));
    QFile f(path);
    // qFatal stops the run instead of judging a partial corpus.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("corpus not written");
    f.close();
    marcimport::MarcFile file;
    // open() answers with an error text; an empty one means the file opened.
    if (!file.open(path).isEmpty()) qFatal("corpus not opened");
    const marcimport::Preview p = marcimport::preview(file, textMap());
    // One row per record is required, so rows and records match by index from here on.
    if (p.rows.size() != qsizetype(records.size())) qFatal("corpus not read whole");
    QSet<int> named;
    QHash<int, QString> why;
    // The preview numbers records from 1, hence the int(i) + 1 below; the reason is kept for the
    // log.
    for (const marcimport::Skip& s : p.undecoded) named.insert(s.record), why[s.record] = s.why;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        Tally& t = tallies[r.kind];
        ++t.records;
        const bool listed = named.contains(int(i) + 1);
        // Garbled when any cell differs, an expected empty cell shown with text included.
        const bool garbled = p.rows[qsizetype(i)].cells() != r.texts;
        t.listed += listed;
        t.garbled += garbled;
        // With CORPUS_NAMED set, logs the flags raised on Chinese records or on records read
        // correctly, the doubtful calls that were not needed.
        if (qEnvironmentVariableIsSet("CORPUS_NAMED") && listed && (chinese(r.kind) || !garbled))
            qInfo("named %s: %s (%s)", name(r.kind), qPrintable(r.texts.join(QLatin1Char('|'))), qPrintable(why[int(i) + 1]));
        // Wrong text with no flag counts apart; unnamed, when given, gets a line "kind: expected →
        // shown".
        if (garbled && !listed) {
            ++t.garbledUnnamed;
            if (unnamed) *unnamed << QStringLiteral("%1: %2 → %3").arg(QString::fromLatin1(name(r.kind)), r.texts.join(QLatin1Char('|')),
                                                                         p.rows[qsizetype(i)].cells().join(QLatin1Char('|')));
        }
    }
}

// The files the records are judged in, each of `size` records: files of one kind, files of
// Chinese records only (GBK, some valid as UTF-8 too), and mixed files (Chinese among foreign
// records in several shares, and every kind together).
struct File {
    // Label the caller groups results by; several files share one.
    const char* group;
    std::vector<Record> records;
};
inline std::vector<File> files(unsigned seed, int size) {
    // One Maker for all files, so each file depends on every file made before it.
    Maker m(seed);
    std::vector<File> out;
    // Each record's kind is drawn by weight: at comes from 0 to whole-1 and each share is
    // subtracted until at falls below one; with shares 10, 10, 1 (whole 21), at 20 passes both
    // tens and leaves 0, which picks ChineseAsUtf8.
    const auto file = [&](const char* group, const std::vector<std::pair<Kind, int>>& shares) {
        int whole = 0;
        for (const auto& s : shares) whole += s.second;
        File f{group, {}};
        for (int i = 0; i < size; ++i) {
            int at = m.number(whole);
            for (const auto& [k, share] : shares) {
                if (at < share) {
                    f.records.push_back(m.make(k));
                    break;
                }
                at -= share;
            }
        }
        out.push_back(std::move(f));
    };
    using K = Kind;
    // One file per kind except ChineseAsUtf8, which only appears beside other Chinese records.
    for (const K k : {K::Simplified, K::Traditional, K::Chinese8, K::Utf8Latin, K::Greek, K::Cyrillic, K::Vietnamese, K::Latin1, K::Marc8})
        file("one kind", {{k, 1}});
    file("Chinese", {{K::Simplified, 1}, {K::Traditional, 1}});
    file("Chinese", {{K::Simplified, 10}, {K::Traditional, 10}, {K::ChineseAsUtf8, 1}});
    file("Chinese", {{K::Simplified, 1}, {K::Traditional, 1}, {K::ChineseAsUtf8, 1}});
    file("foreign", {{K::Utf8Latin, 4}, {K::Greek, 1}, {K::Cyrillic, 1}, {K::Vietnamese, 1}});
    file("foreign", {{K::Utf8Latin, 2}, {K::Latin1, 1}, {K::Marc8, 1}});
    // Foreign shares of 1, 5 and 20 against a Chinese weight of 21: with share 5 the first mix has
    // whole 41 and about 20 records in 41 foreign, the second whole 30 and about 10 in 30.
    for (const int foreignShare : {1, 5, 20}) {
        file("mixed", {{K::Simplified, 10}, {K::Traditional, 10}, {K::ChineseAsUtf8, 1}, {K::Utf8Latin, foreignShare}, {K::Greek, foreignShare},
                       {K::Cyrillic, foreignShare}, {K::Vietnamese, foreignShare}});
        file("mixed", {{K::Simplified, 10}, {K::Traditional, 10}, {K::Latin1, foreignShare}, {K::Marc8, foreignShare}});
    }
    // Every kind in one file, ChineseAsUtf8 and Chinese8 included.
    file("mixed", {{K::Simplified, 3}, {K::Traditional, 3}, {K::ChineseAsUtf8, 1}, {K::Chinese8, 3}, {K::Utf8Latin, 2}, {K::Greek, 1},
                   {K::Cyrillic, 1}, {K::Vietnamese, 1}, {K::Latin1, 2}, {K::Marc8, 2}});
    return out;
}

}  // namespace charsetcorpus
