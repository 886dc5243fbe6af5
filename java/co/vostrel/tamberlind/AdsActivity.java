package co.vostrel.tamberlind;

/**
 * The ad activity's static face, as the native game calls it. On the desktop
 * there is no ad network: the banner is a flag set by whoever drives the run,
 * and a banner that is shown reports its height to the native side, as the
 * device build does once its banner has been laid out.
 */
public final class AdsActivity {
    private static boolean bannerLoaded;
    private static boolean bannerVisible;
    private static int bannerHeight;
    private static int interstitialRequests;
    private static int bannerRequests;

    private AdsActivity() {}

    public static synchronized void ShowInterstitialAd() {
        interstitialRequests++;
    }

    /** Shows a loaded banner and reports its height ("returnFromBanner"). */
    public static void ShowBanner() {
        int height;
        synchronized (AdsActivity.class) {
            bannerRequests++;
            if (!bannerLoaded) return;
            bannerVisible = true;
            height = bannerHeight;
        }
        AndroidNDKHelper.sendFromThread(AndroidNDKHelper.message("returnFromBanner", Integer.toString(height)));
    }

    public static synchronized int GetBannerHeight() {
        return bannerHeight;
    }

    public static synchronized boolean BannerVisibility() {
        return bannerVisible;
    }

    public static synchronized boolean BannerLoadStatus() {
        return bannerLoaded;
    }

    // ---- the desktop's stand-in for the ad network ----

    /** A banner of {@code height} pixels has loaded (or, with false, is gone). */
    public static synchronized void setBanner(boolean loaded, int height) {
        bannerLoaded = loaded;
        bannerHeight = height;
        if (!loaded) bannerVisible = false;
    }

    public static synchronized void hideBanner() {
        bannerVisible = false;
    }

    public static synchronized int interstitialRequests() {
        return interstitialRequests;
    }

    public static synchronized int bannerRequests() {
        return bannerRequests;
    }
}
