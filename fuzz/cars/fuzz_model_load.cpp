// Object files and car data from arbitrary bytes: the model section and every section that
// can follow it, and the car data reader, must refuse damaged input without reading outside
// it.

#include "content/car_file.h"
#include "content/object_format.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    ObjectModel model;
    std::size_t end = 0;
    if (object_model_read(data, size, model, end) == ObjectReadError::None) {
        CarSection car;
        car_section_read(data, size, end, car);
        WheelSection wheel;
        wheel_section_read(data, size, end, wheel);
        ObjectSection object;
        object_section_read(data, size, end, true, object);
    }
    CarDataFile file;
    car_data_read(data, size, file);
    return 0;
}
