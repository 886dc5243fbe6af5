package co.vostrel.tamberlind;

/** Sends messages to the native game: one JSON text per call. */
public final class AndroidNDKHelper {
    private AndroidNDKHelper() {}

    /** The native message entry; safe from any thread. */
    public static native void CPPNativeCallHandler(String json);

    /** {"calling_method_name": name, "calling_method_params": {"bundleid": bundleid}}. */
    public static String message(String name, String bundleid) {
        return "{\"calling_method_name\":\"" + escape(name) + "\",\"calling_method_params\":{\"bundleid\":\""
                + escape(bundleid) + "\"}}";
    }

    /**
     * Delivers {@code json} from a thread of its own, as the ad callbacks do,
     * and returns once it has been handed over.
     */
    public static void sendFromThread(String json) {
        Thread sender = new Thread(() -> CPPNativeCallHandler(json), "ndk-message");
        sender.start();
        try {
            sender.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static String escape(String text) {
        StringBuilder out = new StringBuilder();
        for (char c : text.toCharArray()) {
            if (c == '"' || c == '\\') out.append('\\');
            if (c < 0x20) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }
}
