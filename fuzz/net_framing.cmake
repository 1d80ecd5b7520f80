brivok_add_fuzzer(net_framing LIBS brivok_net)
