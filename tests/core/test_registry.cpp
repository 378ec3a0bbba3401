// The typed registry: an interface of a lower library answered by the object a higher one
// registered, several objects of one interface, a test's object that puts the previous back or
// stands beside the others, and an object kept by its caller while it is replaced.

#include <QTest>

#include "core/Registry.h"

namespace {

class Greeter {
public:
    virtual ~Greeter() = default;
    virtual QString greet() const = 0;
};
class Hello : public Greeter {
public:
    explicit Hello(QString w) : word(std::move(w)) {}
    QString greet() const override { return word; }
    QString word;
};
class Other {
public:
    virtual ~Other() = default;
};

}  // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void typedLookups() {
        QCOMPARE(registry::get<Greeter>(), nullptr);
        auto first = std::make_shared<Hello>(QStringLiteral("一"));
        registry::add<Greeter>(first);
        registry::add<Greeter>(std::make_shared<Hello>(QStringLiteral("二")));
        QCOMPARE(registry::get<Greeter>()->greet(), QString("二"));  // the last registered answers
        QCOMPARE(registry::all<Greeter>().size(), size_t(2));
        QCOMPARE(registry::all<Greeter>().front()->greet(), QString("一"));
        QCOMPARE(registry::get<Other>(), nullptr);  // another interface has its own objects

        registry::remove<Greeter>(registry::get<Greeter>());
        QCOMPARE(registry::get<Greeter>(), first.get());

        {
            registry::Scoped<Greeter> fake(std::make_shared<Hello>(QStringLiteral("假")));
            QCOMPARE(registry::all<Greeter>().size(), size_t(1));
            QCOMPARE(registry::get<Greeter>()->greet(), QString("假"));
        }
        QCOMPARE(registry::get<Greeter>(), first.get());

        {
            // Beside the others, answering first while it lives.
            registry::Added<Greeter> extra(std::make_shared<Hello>(QStringLiteral("加")));
            QCOMPARE(registry::all<Greeter>().size(), size_t(2));
            QCOMPARE(registry::get<Greeter>()->greet(), QString("加"));
        }
        QCOMPARE(registry::all<Greeter>().size(), size_t(1));

        // A caller holding the shared object keeps it while a test replaces it.
        const std::shared_ptr<Greeter> held = registry::shared<Greeter>();
        QCOMPARE(registry::set<Greeter>(nullptr).get(), first.get());
        QCOMPARE(registry::get<Greeter>(), nullptr);
        first.reset();
        QCOMPARE(held->greet(), QString("一"));
    }

    // A test's object that replaced several puts every one of them back, in their order, and
    // scopes nest.
    void scopedPutsBackEveryObject() {
        registry::set<Greeter>(nullptr);
        for (const char* w : {"甲", "乙", "丙"})
            registry::add<Greeter>(std::make_shared<Hello>(QString::fromUtf8(w)));
        const auto words = [] {
            QStringList out;
            for (Greeter* g : registry::all<Greeter>()) out << g->greet();
            return out.join(QString());
        };
        {
            registry::Scoped<Greeter> fake(std::make_shared<Hello>(QStringLiteral("假")));
            QCOMPARE(words(), QString("假"));
            {
                registry::Scoped<Greeter> none(nullptr);
                QCOMPARE(registry::get<Greeter>(), nullptr);
            }
            QCOMPARE(words(), QString("假"));
        }
        QCOMPARE(words(), QString("甲乙丙"));
        QCOMPARE(registry::get<Greeter>()->greet(), QString("丙"));
        registry::set<Greeter>(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
