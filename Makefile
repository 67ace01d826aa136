# The two commands a new user needs: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
DEB_BUILD ?= build-deb
PREFIX ?= /usr/local
GENERATOR := -G Ninja

.PHONY: deps configure build run test test-asan bench format clean install deb

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	./$(BUILD)/lvn --demo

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
	./bench/render_batch.sh $(BUILD)

# `make install PREFIX=DIR` (default /usr/local); DESTDIR is honoured too.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# lvn_VERSION_amd64.deb, built with Debian's compiler flags for /usr.
deb: deps
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(DEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DLVN_DEMO_FALLBACK= -DLVN_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(DEB_BUILD) --target lvn_installed
	rm -rf $(DEB_BUILD)/package
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/package/lvn_*.deb .
	@ls -l lvn_*.deb

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD)
