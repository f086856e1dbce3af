/*
 * Plays a JSON scenario as a timed series of signals. load checks the file and throws on bad
 * input, and the later code relies on those checks. After start, a single-shot timer drives a
 * loop: scheduleNext arms it for the step at _index, and runStep emits that step, advances and
 * schedules again. A looping player begins a new pass after the last step, with fresh order
 * variables, while the context carries over from pass to pass.
 */
#include "scenario_player.h"

#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace {
constexpr int kDefaultStepMs = 3000;

std::string fail(const QString &path, const std::string &problem)
{
    return path.toStdString() + ": " + problem;
}
} // namespace

ScenarioPlayer::Json ScenarioPlayer::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(fail(path, "cannot open: " + file.errorString().toStdString()));
    Json scenario;
    try {
        scenario = Json::parse(file.readAll().toStdString());
    } catch (const Json::exception &e) {
        throw std::runtime_error(fail(path, std::string("not JSON: ") + e.what()));
    }
    // An empty array must be refused here, because scheduleNext reads steps[_index] without asking
    // whether it exists.
    if (!scenario.is_object() || !scenario.contains("steps") || !scenario["steps"].is_array() || scenario["steps"].empty())
        throw std::runtime_error(fail(path, "needs a non-empty \"steps\" array"));
    int i = 0;
    for (const Json &step : scenario["steps"]) {
        const std::string at = "step " + std::to_string(i++);
        if (!step.is_object())
            throw std::runtime_error(fail(path, at + " is not an object"));
        const int kinds = int(step.contains("context")) + int(step.contains("patch")) + int(step.contains("update_config"));
        // runStep treats whatever is neither "context" nor "patch" as "update_config", so a step
        // with none of them must not get through.
        if (kinds != 1)
            throw std::runtime_error(fail(path, at + " needs exactly one of \"context\", \"patch\", \"update_config\""));
        // A merge patch that is not an object would replace the whole context instead of changing
        // it.
        for (const char *key : {"context", "patch", "update_config"})
            if (step.contains(key) && !step[key].is_object())
                throw std::runtime_error(fail(path, at + ": \"" + key + "\" must be an object"));
        if (step.contains("after_ms") && (!step["after_ms"].is_number() || step["after_ms"].get<double>() < 0))
            throw std::runtime_error(fail(path, at + ": \"after_ms\" must be a number of milliseconds"));
    }
    return scenario;
}

// A speed of 0 or less becomes 1.0, as scheduleNext divides by it.
ScenarioPlayer::ScenarioPlayer(Json scenario, double speed, bool loop, QObject *parent)
    : QObject(parent)
    , _scenario(std::move(scenario))
    , _speed(speed > 0 ? speed : 1.0)
    , _loop(loop)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ScenarioPlayer::runStep);
}

// Each pass stands for a new order: a new random id and the next number. With the default of 101,
// pass 1 uses 101 and pass 2 uses 102; start() sets _pass back to 0, so a restart begins at 101
// again.
void ScenarioPlayer::newPass()
{
    ++_pass;
    _index = 0;
    _vars.insert(QStringLiteral("order_id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    const int firstNumber = _scenario.value("first_order_number", 101);
    _vars.insert(QStringLiteral("order_number"), QString::number(firstNumber + _pass - 1));
}

void ScenarioPlayer::start()
{
    _pass = 0;
    newPass();
    _paused = false;
    scheduleNext();
}

void ScenarioPlayer::restart()
{
    _timer.stop();
    start();
}

// Leaves _index alone, so resume continues with the step that was waiting. Its wait starts over:
// pausing 2 s into 3 s still means a full 3 s after resume.
void ScenarioPlayer::pause()
{
    _paused = true;
    _timer.stop();
}

void ScenarioPlayer::resume()
{
    // Without this test, resuming a running player would restart the current wait.
    if (!_paused)
        return;
    _paused = false;
    scheduleNext();
}

void ScenarioPlayer::scheduleNext()
{
    if (_paused)
        return;
    const Json &step = _scenario["steps"][size_t(_index)];
    // The step's own wait comes first, then the scenario's "step_ms", then the built-in 3000 ms.
    // At speed 2 that default lasts 1500 ms.
    double after = step.value("after_ms", double(_scenario.value("step_ms", kDefaultStepMs)));
    if (_pass == 1 && _index == 0)
        after = 0; // the first context goes out at once; "after_ms" of step 0 is the pause between passes
    _timer.start(int(after / _speed));
}

void ScenarioPlayer::runStep()
{
    const Json &steps = _scenario["steps"];
    const Json &step = steps[size_t(_index)];
    const QString title = QString::fromStdString(step.value("title", std::string()));
    if (step.contains("context")) {
        _context = substitute(step["context"], _vars);
        emit contextStep(_context, title);
    } else if (step.contains("patch")) {
        // JSON Merge Patch rules apply: null removes a key, objects merge and arrays are replaced
        // whole.
        _context.merge_patch(substitute(step["patch"], _vars));
        emit contextStep(_context, title);
    } else {
        emit configStep(substitute(step["update_config"], _vars), title);
    }
    // Advances after the signal, so a slot that calls pause() stops the player before the
    // following step; scheduleNext then returns without arming the timer.
    if (++_index >= int(steps.size())) {
        if (!_loop) {
            emit finished();
            return;
        }
        newPass();
    }
    scheduleNext();
}

// Returns a copy with ${name} replaced in string values at any depth; object keys and other types
// stay as they are. "Order ${order_number}" becomes "Order 101". The result is still a string, so
// a placeholder cannot produce a JSON number, and unknown names remain in the text.
ScenarioPlayer::Json ScenarioPlayer::substitute(const Json &value, const QHash<QString, QString> &vars)
{
    if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>());
        if (!text.contains(QLatin1String("${")))
            return value;
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            text.replace(QStringLiteral("${%1}").arg(it.key()), it.value());
        return text.toStdString();
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(substitute(item, vars));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto &[key, item] : value.items())
            out[key] = substitute(item, vars);
        return out;
    }
    return value;
}
