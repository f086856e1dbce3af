#pragma once
// Plays a scenario file: timed steps that replace the order context
// ("context"), change it ("patch", a JSON merge patch on the previous step's
// context) or change the terminal settings ("update_config"). Texts may hold
// ${pictures}, ${terminal_id}, ${order_id} and ${order_number}; the last two
// change at every pass of a looping scenario, as a new guest's order would.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

class ScenarioPlayer : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Throws std::runtime_error with a readable message when the file is unusable.
    static Json load(const QString &path);
    // Replaces ${name} in every text of `value`.
    static Json substitute(const Json &value, const QHash<QString, QString> &vars);

    ScenarioPlayer(Json scenario, double speed, bool loop, QObject *parent = nullptr);

    void setVariable(const QString &name, const QString &value) { _vars.insert(name, value); }
    const QHash<QString, QString> &variables() const { return _vars; }
    void start();
    void pause();
    void resume();
    void restart();
    void setSpeed(double speed) { _speed = speed > 0 ? speed : _speed; }
    bool isPaused() const { return _paused; }
    int stepIndex() const { return _index; }
    int pass() const { return _pass; }

signals:
    void contextStep(const nlohmann::ordered_json &context, const QString &title);
    void configStep(const nlohmann::ordered_json &data, const QString &title);
    void finished();

private:
    void scheduleNext();
    void runStep();
    void newPass();

    Json _scenario;
    double _speed;
    bool _loop;
    QHash<QString, QString> _vars;
    Json _context = Json::object();
    QTimer _timer;
    int _index = 0;
    int _pass = 0;
    bool _paused = false;
};
