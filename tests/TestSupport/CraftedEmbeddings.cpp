#include "TestSupport/CraftedEmbeddings.h"

#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Search/SceneTemplates.h"

#include <cmath>
#include <map>
#include <mutex>

namespace quorv::test {

namespace {

// The templates' text vectors and a unit vector orthogonal to all of them.
struct Directions {
    std::vector<std::vector<double>> templates;
    std::vector<double> orthogonal;
};

void subtractProjection(std::vector<double>& vector, const std::vector<double>& unit)
{
    double dot = 0;
    for (std::size_t index = 0; index < vector.size(); ++index)
        dot += vector[index] * unit[index];
    for (std::size_t index = 0; index < vector.size(); ++index)
        vector[index] -= dot * unit[index];
}

void normalise(std::vector<double>& vector)
{
    double squares = 0;
    for (double value : vector)
        squares += value * value;
    for (double& value : vector)
        value /= std::sqrt(squares);
}

// A basis vector with every template direction taken out (Gram-Schmidt), made unit.
std::vector<double> unitOrthogonalTo(const std::vector<std::vector<double>>& vectors)
{
    std::vector<std::vector<double>> basis;
    for (std::vector<double> vector : vectors) {
        for (const auto& done : basis)
            subtractProjection(vector, done);
        normalise(vector);
        basis.push_back(vector);
    }
    std::vector<double> result(vectors.front().size(), 0.0);
    result[7] = 1.0;
    for (const auto& done : basis)
        subtractProjection(result, done);
    normalise(result);
    return result;
}

const Directions& craftingDirections(const std::filesystem::path& modelFolder)
{
    static std::mutex mutex;
    static std::map<std::filesystem::path, Directions> byFolder;
    const std::lock_guard lock(mutex);
    auto found = byFolder.find(modelFolder);
    if (found == byFolder.end()) {
        CLIPEncoder encoder(modelFolder);
        Directions directions;
        for (const SceneTemplate& scene : kSceneTemplates) {
            const std::vector<float> vector = encoder.text(scene.query, 1, {});
            directions.templates.emplace_back(vector.begin(), vector.end());
        }
        directions.orthogonal = unitOrthogonalTo(directions.templates);
        found = byFolder.emplace(modelFolder, std::move(directions)).first;
    }
    return found->second;
}

} // namespace

std::vector<float> templateEmbedding(const std::filesystem::path& modelFolder, std::size_t templateIndex, float score)
{
    const Directions& directions = craftingDirections(modelFolder);
    const std::vector<double>& query = directions.templates.at(templateIndex);
    const double s = score;
    std::vector<float> vector(query.size());
    for (std::size_t index = 0; index < vector.size(); ++index)
        vector[index] = static_cast<float>(s * query[index] + std::sqrt(1 - s * s) * directions.orthogonal[index]);
    return vector;
}

} // namespace quorv::test
