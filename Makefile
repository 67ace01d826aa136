# The two commands a new user needs: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
DEB_BUILD ?= build-deb
WEB_BUILD ?= build-web
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
GENERATOR := -G Ninja

.PHONY: deps web-deps configure build run shots test test-asan fuzz web test-web bench format clean install deb

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	./$(BUILD)/lvn --demo

# The README's pictures of the demo pack, taken headless on the virtual clock.
shots: build
	mkdir -p docs
	./$(BUILD)/lvn --demo --script demo/shots.txt

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DLVN_SANITIZE=ON -DLVN_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j2

# Every fuzz target for FUZZ_SECONDS from the seed corpora; any finding fails.
fuzz:
	@./scripts/install-deps.sh --fuzz
	test -f $(FUZZ_BUILD)/build.ninja || cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLVN_FUZZ=ON
	cmake --build $(FUZZ_BUILD)
	./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The web page: $(WEB_BUILD)/ holds index.html, lvn.js, lvn.wasm, lvn-page.js and lvn.dat.
web-deps:
	@./scripts/install-deps.sh --web

$(WEB_BUILD)/build.ninja: | web-deps
	emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DLVN_BENCH=OFF

web: web-deps $(WEB_BUILD)/build.ninja
	cmake --build $(WEB_BUILD)

# The page in a headless browser against the native program's shots.
test-web: build web
	./tests/web/run.sh $(BUILD) $(WEB_BUILD)

bench: build
	./$(BUILD)/lvn_bench
	./bench/idle_cpu.sh $(BUILD)
	./bench/window_rate.sh $(BUILD)
	./bench/png_vs_ansilove.sh $(BUILD)
	./bench/scene_vs_ansilove.sh $(BUILD)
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(FUZZ_BUILD)
