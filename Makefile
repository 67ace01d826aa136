# The two commands a new user needs: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
GENERATOR := -G Ninja

.PHONY: deps configure build run test test-asan bench format clean

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	cd demo && ../$(BUILD)/lvn

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DLVN_SANITIZE=ON -DLVN_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j2

bench: build
	./$(BUILD)/lvn_bench
	./bench/idle_cpu.sh $(BUILD)
	./bench/window_rate.sh $(BUILD)
	./bench/png_vs_ansilove.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
